// The address a browser view reports to the program while the engine loads.
//
// The program asks for an address and then reads it back (the home-page
// watch compares it ten times a second). While the engine moves a load to
// a new web process, or cancels one for a newer, it reports for a moment
// the page it is leaving or a load that was cut short; a watch must not
// take that for where the view is. So the view reports the address it was
// sent to until that load commits or fails, the page starts a load of its
// own, or the user steps through the history.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qinvara::forms {

class ReportedAddress {
  public:
    // The program sends the view to `address`; the engine is at `engineNow`.
    void Requested(std::string address, std::string_view engineNow) {
        requested_ = std::move(address);
        leaving_ = engineNow;
    }

    // The engine started a load and now reports `engineNow`. A load of some
    // third address is the page's own doing (a link followed before the
    // requested page arrived, say).
    void LoadStarted(std::string_view engineNow) {
        if (requested_ && engineNow != *requested_ && engineNow != leaving_) requested_.reset();
    }

    void LoadCommitted() { requested_.reset(); }

    // A cancelled load goes on in another web process, or gave way to a
    // newer one: either way the view is not yet anywhere else.
    void LoadFailed(bool cancelled) {
        if (!cancelled) requested_.reset();
    }

    // The engine's address changed. Arriving at the requested address
    // without a load of its own is a move within the same page.
    void AddressChanged(std::string_view engineNow, bool loading) {
        if (requested_ && !loading && engineNow == *requested_) requested_.reset();
    }

    // Back or forward: the engine's own history decides.
    void HistoryStepped() { requested_.reset(); }

    // What the view reports when the engine says `engineNow`.
    std::string_view Report(std::string_view engineNow) const {
        return requested_ ? std::string_view(*requested_) : engineNow;
    }

  private:
    std::optional<std::string> requested_;
    std::string leaving_;  // where the view was when it was sent away
};

}  // namespace qinvara::forms
