// A nested run of GLib's default main context: what the form layer's waits
// and the toolkit's own dialogs wait in.
#pragma once

#include <glib.h>

#include "toolkit/EventLoop.h"

namespace qinvara {

class GtkLoop final : public EventLoop {
  public:
    GtkLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}
    ~GtkLoop() override { g_main_loop_unref(loop_); }
    GtkLoop(const GtkLoop&) = delete;
    GtkLoop& operator=(const GtkLoop&) = delete;
    void Run() override { g_main_loop_run(loop_); }
    void Quit() override { g_main_loop_quit(loop_); }

  private:
    GMainLoop* loop_;
};

}  // namespace qinvara
