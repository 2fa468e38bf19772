// The main window's controls as the handlers see them: plain state with the
// form's names, captions and settings. The window mirrors each control onto its
// widget (ViewUpdate) and feeds the user's actions back through the same setters,
// so every handler runs the same way under test, where no widget exists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ControlPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class Control {
  public:
    std::string Name;
    ControlPlace Place;
    // Set by the window: called after every change of the control's state.
    std::function<void()> ViewUpdate;

    bool Enabled() const { return enabled_; }
    bool Visible() const { return visible_; }
    const std::string& Caption() const { return caption_; }
    void SetEnabled(bool value) { Set(enabled_, value); }
    void SetVisible(bool value) { Set(visible_, value); }
    void SetCaption(std::string value) { Set(caption_, std::move(value)); }

  protected:
    template <typename T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        Changed();
    }
    void Changed() {
        if (ViewUpdate) ViewUpdate();
    }

  private:
    bool enabled_ = true;
    bool visible_ = true;
    std::string caption_;
};

using Label = Control;

class Button : public Control {
  public:
    std::function<void()> OnClick;
    // A programmatic click: runs the handler whatever the enabled state.
    void Click() {
        if (OnClick) OnClick();
    }
};

// A horizontal track bar: the position stays inside [Min, Max]; a change of
// position fires OnChange.
class TrackBar : public Control {
  public:
    std::function<void()> OnChange;
    int Frequency = 1;
    int PageSize = 1;

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetRange(int min, int max) {
        min_ = min;
        max_ = std::max(min, max);
        Changed();
        SetPosition(position_);
    }
    void SetMax(int max) { SetRange(min_, max); }
    void SetPosition(int position) {
        position = std::clamp(position, min_, max_);
        if (position == position_) return;
        position_ = position;
        Changed();
        if (OnChange) OnChange();
    }
    // Moves the bar without running its change handler.
    void SetPositionSilently(int position) {
        auto handler = std::exchange(OnChange, nullptr);
        SetPosition(position);
        OnChange = std::move(handler);
    }

  private:
    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
};

// The horizontal scroll bar under the screen; positions are byte offsets of the
// shown recording. SmallChange and LargeChange are the control's 16-bit fields.
class ScrollBar : public Control {
  public:
    std::function<void()> OnChange;
    std::int16_t SmallChange = 1;
    std::int16_t LargeChange = 1;

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int PageSize() const { return pageSize_; }
    void SetRange(int min, int max) {
        min_ = min;
        max_ = std::max(min, max);
        Changed();
        SetPosition(position_);
    }
    void SetPageSize(int pageSize) { Set(pageSize_, pageSize); }
    void SetPosition(int position) {
        position = std::clamp(position, min_, max_);
        if (position == position_) return;
        position_ = position;
        Changed();
        if (OnChange) OnChange();
    }

  private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int pageSize_ = 0;
};

class ProgressBar : public Control {
  public:
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int value) { Set(min_, value); }
    void SetMax(int value) { Set(max_, value); }
    void SetPosition(int value) { Set(position_, value); }

  private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

class RadioGroup : public Control {
  public:
    std::vector<std::string> Items;
    int Columns = 1;
    std::function<void()> OnClick;

    int ItemIndex() const { return itemIndex_; }
    // Selecting another item is a click, as on the window.
    void SetItemIndex(int index) {
        if (index == itemIndex_) return;
        itemIndex_ = index;
        Changed();
        if (OnClick) OnClick();
    }

  private:
    int itemIndex_ = -1;
};

class Timer {
  public:
    std::function<void()> OnTimer;
    std::function<void()> ViewUpdate;

    bool Enabled() const { return enabled_; }
    int Interval() const { return interval_; }
    void SetEnabled(bool value) {
        if (value == enabled_) return;
        enabled_ = value;
        if (ViewUpdate) ViewUpdate();
    }
    void SetInterval(int value) {
        if (value == interval_) return;
        interval_ = value;
        if (ViewUpdate) ViewUpdate();
    }
    // One tick, as the window's timer delivers it.
    void Tick() {
        if (OnTimer) OnTimer();
    }

  private:
    bool enabled_ = false;
    int interval_ = 1000;
};

struct MenuItem {
    std::string Caption;
    std::function<void()> OnClick;
};
