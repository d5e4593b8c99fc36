// What one chunk of the extraction costs the progress window, apart from
// the prescribed 50 ms wait: dispatching the pending messages, advancing
// the gauge (an immediate repaint) and the window update. Run under Wine
// on the virtual display; prints the mean per chunk.
#include <windows.h>

#include <cstdio>

#include "ui/main_form.hpp"
#include "window/application.hpp"

int main() {
    vx::window::Application application("chunk_cost");
    vx::ui::TMainForm form(application);
    form.MessageLabel().SetCaption("bench");
    form.PlaceAndShow(false);
    form.Repaint();
    vx::ui::TLuGauge& gauge = form.ProgressBar();
    constexpr int kChunks = 640;
    gauge.SetMaxValue(kChunks * 16384);

    LARGE_INTEGER frequency, from, to;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&from);
    for (int i = 0; i < kChunks; ++i) {
        application.ProcessMessages();
        gauge.SetProgress(gauge.Progress() + 16384);
        gauge.Update();
    }
    QueryPerformanceCounter(&to);
    const double ms = static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    std::printf("window work per chunk: %.2f ms\n", ms / kChunks);
    return 0;
}
