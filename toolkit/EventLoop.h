// One run of the event queue, nested or not; whoever waits in it owns it.
#pragma once

namespace qinvara {

class EventLoop {
  public:
    virtual ~EventLoop() = default;
    virtual void Run() = 0;  // returns after Quit
    virtual void Quit() = 0;
};

}  // namespace qinvara
