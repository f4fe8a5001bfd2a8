// A timer: a control without a widget that ticks on its period.
#include <utility>

#include "forms/gtk/controls/ControlAdapters.h"

namespace qinvara::forms {
namespace {

class TimerControl final : public TimerWidget {
  public:
    TimerControl(const ControlPlace& place, const TimerProps&, Bounds) : TimerWidget(place) {}
    ~TimerControl() override { StopTimer(); }

    // Below input, the engine's work and painting, but above the idle work
    // that would otherwise starve it; a late tick is not made up for.
    void StartTimer(int periodMs) override {
        StopTimer();
        timer_ =
            g_timeout_add_full(kTickPriority, static_cast<guint>(periodMs), OnTick, this, nullptr);
    }

    void StopTimer() override {
        if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
    }

  private:
    static gboolean OnTick(gpointer self) {
        auto* c = static_cast<TimerControl*>(self);
        c->context_.listener->TimerTicked(c->id_);
        return G_SOURCE_CONTINUE;
    }

    // GDK paints at G_PRIORITY_HIGH_IDLE + 20.
    static constexpr int kTickPriority = G_PRIORITY_HIGH_IDLE + 30;

    guint timer_ = 0;
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const TimerProps& props, Bounds at) {
    return std::make_unique<TimerControl>(place, props, at);
}

}  // namespace qinvara::forms
