/*
 * Fills consecutive rows of the tool column from a local table that pairs a caption function with
 * a click function. The column calls the caption functions on its refreshes and the click
 * functions on a press. The program is captured by reference and must outlive the column.
 */
#include "app/spectrum_tools.h"

#include <string>

#include "app/tool_column.h"
#include "program/analyser/analyser_view.h"
#include "program/analyser/spectrum_controls.h"
#include "program/shell/program.h"

namespace {

constexpr int ViewRow = 11;

std::function<QString()> CaptionOf(Program& program, std::string (*caption)(const Program&)) {
    return [&program, caption] { return QString::fromStdString(caption(program)); };
}

}  // namespace

void AddSpectrumTools(ToolColumn& tools, Program& program) {
    // The empty second member of the entry means no visibility test, so this button stays while
    // the others come and go.
    tools.AddButton(ViewRow, QStringLiteral("ViewButton"),
                    QStringLiteral("View: scope, spectrum or spectrogram (key V)"),
                    {CaptionOf(program, ViewCaption), {}}, [&program] { CycleView(program); });

    const auto shown = [&program] { return AnalyserViewShown(program); };
    // Plain function pointers suffice: the one lambda in the table captures nothing and converts
    // to a pointer.
    struct Tool {
        const char* Name;
        const char* ToolTip;
        std::string (*Caption)(const Program&);
        void (*Click)(Program&);
    };
    const Tool spectrumTools[] = {
        {"FftSizeButton", "FFT size: 1,024 to 65,536 points", FftSizeCaption, CycleFftSize},
        {"FftWindowButton", "Window: rectangular, Hann, Blackman-Harris or flat-top",
         FftWindowCaption, CycleFftWindow},
        {"FrequencyAxisButton", "Frequency axis: linear or logarithmic", FrequencyAxisCaption,
         ToggleLogFrequency},
        {"LevelRangeButton", "Level range shown below the top of the scale", LevelRangeCaption,
         CycleLevelRange},
        {"AveragingButton", "Averaging: off, exponential or the mean of the last N spectra",
         AveragingCaption, CycleAveraging},
        {"PeakHoldButton", "Peak hold: the highest level of each frequency", PeakHoldCaption,
         TogglePeakHold},
        {"ResetHoldButton", "Reset the peak hold",
         [](const Program&) { return std::string("Reset hold"); }, ResetPeakHoldClick},
    };
    // The order of the table sets the rows, from 12 for the FFT size to 18 for the reset; an
    // insertion moves all later buttons down.
    int row = ViewRow + 1;
    for (const Tool& tool : spectrumTools) {
        // The click pointer is copied into the lambda, since the table ends with this function.
        tools.AddButton(row++, QString::fromLatin1(tool.Name), QString::fromLatin1(tool.ToolTip),
                        {CaptionOf(program, tool.Caption), shown},
                        [&program, click = tool.Click] { click(program); });
    }
}
