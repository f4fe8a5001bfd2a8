// How many windows pages may have open at once. A page's script may open a
// window only in answer to the user (a click, a key); even so, a page that
// answers one click with a storm of windows gets no more than this many.
#pragma once

namespace qinvara::webview {

class PageWindowLimit {
  public:
    static constexpr int kMostOpen = 5;

    // True, and counted, when one more window may open.
    bool TryOpen() {
        if (open_ >= kMostOpen) return false;
        ++open_;
        return true;
    }
    void Closed() {
        if (open_ > 0) --open_;
    }
    int Open() const { return open_; }

  private:
    int open_ = 0;
};

}  // namespace qinvara::webview
