// The settings of GTK's file chooser (its size, sort order, hidden files),
// which it saves through GSettings whenever it closes: on a desktop with a
// settings service they would land in the user's settings file under HOME.
#pragma once

namespace qinvara::webview {

// Gives the choosers of the default screen settings of their own in memory,
// starting from the desktop's: a chooser opens as the user last left one,
// and what it changes lasts only as long as the program. Every other setting
// (the proxy's among them) is read from the desktop as ever. To be called
// before a chooser is made; later calls change nothing.
void KeepChooserSettingsInMemory();

}  // namespace qinvara::webview
