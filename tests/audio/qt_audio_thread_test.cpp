// The Qt backend's audio thread without any audio server: a job that blocks on a
// latch stands in for Qt's audio layer waiting on a server that does not answer.
// The caller gets its answer in time all the same, the stuck thread turns later
// jobs away at once (or queues those told to queue), a job that runs after its
// caller gave up touches only what it owns, and the owner can go while the thread
// is still stuck.
#include "audio/qt/qt_audio_thread.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <vector>

namespace {

// Long enough that a free thread always answers in time on a loaded machine, even
// under a sanitizer; a blocked job costs its caller this much once.
constexpr int AnswerMilliseconds = 1000;

// A job that holds the thread until the test lets it go.
struct Blocker {
    std::shared_ptr<std::latch> release = std::make_shared<std::latch>(1);
    std::function<void()> Job() const {
        return [release = release] { release->wait(); };
    }
    void Release() const { release->count_down(); }
};

// Hands the thread a job that tells when it has run, even while the thread is
// stuck, and waits for it: every job handed over before has run by then.
void WaitUntilThreadGetsHere(QtAudioThread& thread) {
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> done = reached->get_future();
    thread.Run([reached] { reached->set_value(); }, WhenStuck::Queue);
    done.wait();
}

// Records, when it goes, the thread it went in.
struct ReleaseProbe {
    explicit ReleaseProbe(std::shared_ptr<std::promise<QThread*>> gone) : gone(std::move(gone)) {}
    ~ReleaseProbe() { gone->set_value(QThread::currentThread()); }
    std::shared_ptr<std::promise<QThread*>> gone;
};

TEST(QtAudioThreadTest, JobsRunInTheThreadsEventLoopAndAnswerInTime) {
    QtAudioThread thread(AnswerMilliseconds);
    auto audio = std::make_shared<QThread*>(nullptr);
    auto nested = std::make_shared<bool>(false);
    // A job may hand the thread another job: that one runs at once, in place.
    ASSERT_EQ(thread.Run([audio, nested, &thread] {
        *audio = QThread::currentThread();
        thread.Run([nested] { *nested = true; });
    }),
              AudioJobResult::Done);
    EXPECT_NE(*audio, nullptr);
    EXPECT_NE(*audio, QThread::currentThread());
    EXPECT_TRUE(*nested);
    // The objects made in a job live in the thread and get its timer events: the
    // audio objects of Qt rely on both.
    auto timerFired = std::make_shared<std::promise<QThread*>>();
    std::future<QThread*> firedIn = timerFired->get_future();
    auto owner = std::make_shared<std::unique_ptr<QObject>>();
    ASSERT_EQ(thread.Run([owner, timerFired] {
        *owner = std::make_unique<QObject>();
        QTimer::singleShot(1, owner->get(),
                           [timerFired] { timerFired->set_value(QThread::currentThread()); });
    }),
              AudioJobResult::Done);
    EXPECT_EQ(firedIn.get(), *audio);
    EXPECT_EQ(thread.Run([owner] { owner->reset(); }), AudioJobResult::Done);
}

TEST(QtAudioThreadTest, BlockedJobIsLateAndLaterJobsAreTurnedAwayUntilItEnds) {
    QtAudioThread thread(AnswerMilliseconds);
    const Blocker blocker;
    EXPECT_EQ(thread.Run(blocker.Job()), AudioJobResult::Late);
    // Stuck: a call that needs the thread fails at once, and nothing piles up.
    auto turnedAwayRan = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(thread.Run([turnedAwayRan] { turnedAwayRan->store(true); }), AudioJobResult::NotSent);
    // Stops and releases are queued all the same, without a wait, in order.
    auto order = std::make_shared<std::vector<int>>();
    EXPECT_EQ(thread.Run([order] { order->push_back(1); }, WhenStuck::Queue), AudioJobResult::Late);
    EXPECT_EQ(thread.Run([order] { order->push_back(2); }, WhenStuck::Queue), AudioJobResult::Late);
    EXPECT_EQ(thread.Run([order] { order->push_back(3); }), AudioJobResult::NotSent);

    blocker.Release();
    WaitUntilThreadGetsHere(thread);
    // The blocked job has ended: the thread takes jobs again.
    EXPECT_EQ(thread.Run([order] { order->push_back(4); }), AudioJobResult::Done);
    EXPECT_EQ(*order, (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(turnedAwayRan->load());
}

// The caller's function returns while its job still waits in the thread; the job
// then runs on what it owns, which goes in the audio thread once the job is done.
TEST(QtAudioThreadTest, LateJobRunsOnWhatItOwnsAfterItsCallerIsGone) {
    QtAudioThread thread(AnswerMilliseconds);
    auto audio = std::make_shared<QThread*>(nullptr);
    ASSERT_EQ(thread.Run([audio] { *audio = QThread::currentThread(); }), AudioJobResult::Done);
    const Blocker blocker;
    auto gone = std::make_shared<std::promise<QThread*>>();
    std::future<QThread*> goneIn = gone->get_future();
    auto result = std::make_shared<std::string>();
    const auto callerGivesUp = [&] {
        const std::string argument = "a copy of the caller's argument";
        auto probe = std::make_shared<ReleaseProbe>(gone);
        return thread.Run([release = blocker.release, argument, probe, result] {
            release->wait();
            *result = argument;
        });
    };
    EXPECT_EQ(callerGivesUp(), AudioJobResult::Late);
    blocker.Release();
    EXPECT_EQ(goneIn.get(), *audio);
    EXPECT_EQ(*result, "a copy of the caller's argument");
}

// Closing the program while the server does not answer: the owner goes at once and
// leaves the stuck thread behind, which runs what was handed to it and ends once
// it is free.
TEST(QtAudioThreadTest, OwnerGoesWhileTheThreadIsStuck) {
    const Blocker blocker;
    auto ranAfterOwner = std::make_shared<std::promise<void>>();
    std::future<void> ran = ranAfterOwner->get_future();
    auto audio = std::make_shared<QThread*>(nullptr);
    {
        QtAudioThread thread(AnswerMilliseconds);
        ASSERT_EQ(thread.Run([audio] { *audio = QThread::currentThread(); }), AudioJobResult::Done);
        EXPECT_EQ(thread.Run(blocker.Job()), AudioJobResult::Late);
        thread.Run([ranAfterOwner] { ranAfterOwner->set_value(); }, WhenStuck::Queue);
    }
    blocker.Release();
    ran.wait();
    (*audio)->wait();  // kept, never destroyed: it ends by itself
}

}  // namespace
