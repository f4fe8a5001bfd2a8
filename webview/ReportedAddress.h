// The address a browser view reports to the program while the engine loads.
//
// The program asks for an address and then reads it back (the home-page
// watch compares it ten times a second). While the engine moves a load to
// a new web process, or cancels one for a newer, it reports for a moment
// the page it is leaving or a load that was cut short; a watch must not
// take that for where the view is. So the view reports the address it was
// sent to until that load commits or fails, the page starts a load of its
// own, or the user steps through the history. The empty page a view loads
// to get ready for a first search is none of these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qinvara::webview {

class ReportedAddress {
  public:
    // The program sends the view to `address`; the engine is at `engineNow`.
    void Requested(std::string address, std::string_view engineNow) {
        requested_ = std::move(address);
        leaving_ = engineNow;
    }

    // The view loads `address` of its own accord to get ready; its load may
    // still be under way when the program sends the view elsewhere.
    void Preparing(std::string address) { preparing_ = std::move(address); }

    // The engine started a load and now reports `engineNow`. A load of some
    // third address is the page's own doing (a link followed before the
    // requested page arrived, say). An engine that reports no address at all
    // is between pages, not elsewhere.
    void LoadStarted(std::string_view engineNow) {
        if (requested_ && !engineNow.empty() && engineNow != *requested_ && engineNow != leaving_ &&
            !IsPreparing(engineNow)) {
            requested_.reset();
        }
    }

    // A load committed; the engine now reports `engineNow`.
    void LoadCommitted(std::string_view engineNow) {
        if (requested_ && IsPreparing(engineNow) && *requested_ != engineNow) return;
        requested_.reset();
    }

    // A cancelled load goes on in another web process, or gave way to a
    // newer one: either way the view is not yet anywhere else. A failure the
    // program explains shows its page under the failed address, which the
    // view then reports. Any other failure leaves the view where the engine is.
    void LoadFailed(bool cancelled, bool explained) {
        if (!cancelled && !explained) requested_.reset();
    }

    // The engine's address changed. Arriving at the requested address
    // without a load of its own is a move within the same page.
    void AddressChanged(std::string_view engineNow, bool loading) {
        if (requested_ && !loading && engineNow == *requested_) requested_.reset();
    }

    // Back or forward: the engine's own history decides.
    void HistoryStepped() { requested_.reset(); }

    // The address the program sent the view to, while that load is still
    // on its way.
    std::optional<std::string_view> Awaited() const {
        if (!requested_) return std::nullopt;
        return std::string_view(*requested_);
    }

    // What the view reports when the engine says `engineNow`.
    std::string_view Report(std::string_view engineNow) const {
        return requested_ ? std::string_view(*requested_) : engineNow;
    }

  private:
    bool IsPreparing(std::string_view engineNow) const {
        return preparing_ && engineNow == *preparing_;
    }

    std::optional<std::string> requested_;
    std::string leaving_;                   // where the view was when it was sent away
    std::optional<std::string> preparing_;  // the view's own page for getting ready
};

}  // namespace qinvara::webview
