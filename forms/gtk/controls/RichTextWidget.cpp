// The read-only rich-text box: a text view in a scrolled frame.
#include <string>

#include "forms/gtk/WidgetFactory.h"
#include "forms/gtk/controls/ControlAdapters.h"

namespace qinvara::forms {
namespace {

// Reads and writes go through `Inner()`, the text view, and not through the scrolled frame around
// it.
class RichTextWidget final : public TextWidget {
  public:
    RichTextWidget(const ControlPlace& place, const RichTextProps& props, Bounds at)
        : TextWidget(place) {
        GtkWidget* view = nullptr;
        // Returns the frame and puts the view inside it into `view`; both are handed to `Adopt`.
        GtkWidget* frame = MakeReadOnlyRichText(props, &view);
        Adopt(frame, view, at);
    }

    std::string Text() const override { return TextViewText(Inner()); }
    void SetText(const std::string& utf8) override { SetTextViewText(Inner(), utf8); }
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const RichTextProps& props, Bounds at) {
    return std::make_unique<RichTextWidget>(place, props, at);
}

}  // namespace qinvara::forms
