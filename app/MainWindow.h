// The program's one permanent window: the painted title strip, the search
// page and the result view laid over it, and the requests it makes at start.
#pragma once

#include "forms/FormTable.h"
#include "update/UpdateCheck.h"

namespace qinvara {

class MainWindow {
  public:
    MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Readies, on threads of their own, what SendRequests will need, so that
    // it loads while the toolkit starts. Called first thing at start.
    static void PrepareRequests();

    // Sends the request the window's creation waits for, so that its answer
    // is on the way while the window is made. Called once the toolkit is open.
    void SendRequests();

    // The window's form, to be loaded while this object lives.
    const forms::Form& Form() const { return form_; }

  private:
    // Declared first: the form's handlers use it, and it waits for its
    // request when it goes.
    UpdateCheck updateCheck_;
    forms::Form form_;
};

}  // namespace qinvara
