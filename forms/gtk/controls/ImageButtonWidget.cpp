// An image button: its three pictures drawn, every pointer event handed to
// the layer, which decides the picture and the click.
#include "forms/gtk/GtkInput.h"
#include "forms/gtk/controls/ControlAdapters.h"
#include "forms/gtk/controls/DrawnPicture.h"

namespace qinvara::forms {
namespace {

// Starts on the normal picture over black, and passes every pointer event to the listener without
// handling any itself.
class ImageButtonWidget final : public DrawnPicture {
  public:
    ImageButtonWidget(const ControlPlace& place, const ImageButtonProps& props, Bounds at)
        : DrawnPicture(place, props.normal, kBlack) {
        // Without this mask the drawing area would get none of the five events connected below.
        GtkWidget* area = PictureArea(static_cast<GdkEventMask>(
            GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
            GDK_LEAVE_NOTIFY_MASK | GDK_POINTER_MOTION_MASK));
        for (const char* signal :
             {"button-press-event", "button-release-event", "enter-notify-event",
              "leave-notify-event", "motion-notify-event"}) {
            g_signal_connect(area, signal, G_CALLBACK(OnPointer), this);
        }
        Adopt(area, area, at);
    }

  private:
    static gboolean OnPointer(GtkWidget* widget, GdkEvent* event, gpointer self) {
        auto* c = static_cast<ImageButtonWidget*>(self);
        GtkAllocation area;
        gtk_widget_get_allocation(widget, &area);
        // Tests a point in widget coordinates against the allocation. For example, with width 40,
        // x = 39 is over and x = 40 is not.
        auto over = [&](double x, double y) {
            return x >= 0 && y >= 0 && x < area.width && y < area.height;
        };
        PlatformListener* listener = c->context_.listener;
        const NativeControl id = c->id_;
        switch (event->type) {
            case GDK_ENTER_NOTIFY:
                listener->ImageButtonPointer(
                    id, {PointerAction::Enter, over(event->crossing.x, event->crossing.y)});
                break;
            case GDK_LEAVE_NOTIFY:
                listener->ImageButtonPointer(
                    id, {PointerAction::Leave, over(event->crossing.x, event->crossing.y)});
                break;
            case GDK_MOTION_NOTIFY:
                listener->ImageButtonPointer(
                    id, {PointerAction::Motion, over(event->motion.x, event->motion.y)});
                break;
            case GDK_BUTTON_PRESS: {
                // Presses of other buttons are dropped here, but the handler still returns TRUE,
                // so they go no further.
                if (event->button.button != GDK_BUTTON_PRIMARY) break;
                const PressInput press = PressOf(c->context_, widget, &event->button);
                // A press is always reported as over the button, and `secondPress` turns it into
                // DoublePress.
                listener->ImageButtonPointer(
                    id, {press.secondPress ? PointerAction::DoublePress : PointerAction::Press,
                         true, press.x, press.y, press.modifiers});
                break;
            }
            case GDK_BUTTON_RELEASE:
                if (event->button.button != GDK_BUTTON_PRIMARY) break;
                listener->ImageButtonPointer(
                    id, {PointerAction::Release, over(event->button.x, event->button.y)});
                break;
            default:
                break;
        }
        return TRUE;  // presses on a button never reach the window's body
    }
};

}  // namespace

// This overload is chosen by the props type, like the other controls' `MakeAdapter`.
ControlAdapter MakeAdapter(const ControlPlace& place, const ImageButtonProps& props, Bounds at) {
    return std::make_unique<ImageButtonWidget>(place, props, at);
}

}  // namespace qinvara::forms
