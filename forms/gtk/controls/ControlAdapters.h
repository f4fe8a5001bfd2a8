// The GTK adapter of each kind of control, one file each, and the one place
// that chooses among them: MakeControlWidget (ControlAdapters.cpp).
#pragma once

#include <memory>

#include "forms/FormTable.h"
#include "forms/gtk/ControlWidget.h"

namespace qinvara::forms {

using ControlAdapter = std::unique_ptr<ControlWidget>;

ControlAdapter MakeAdapter(const ControlPlace& place, const ImageButtonProps& props, Bounds at);
ControlAdapter MakeAdapter(const ControlPlace& place, const LabelProps& props, Bounds at);
ControlAdapter MakeAdapter(const ControlPlace& place, const EditProps& props, Bounds at);
ControlAdapter MakeAdapter(const ControlPlace& place, const PushButtonProps& props, Bounds at);
ControlAdapter MakeAdapter(const ControlPlace& place, const RichTextProps& props, Bounds at);
ControlAdapter MakeAdapter(const ControlPlace& place, const PictureProps& props, Bounds at);
ControlAdapter MakeAdapter(const ControlPlace& place, const WebViewProps& props, Bounds at);
ControlAdapter MakeAdapter(const ControlPlace& place, const TimerProps& props, Bounds at);

}  // namespace qinvara::forms
