// Collects the body of one HTTP response from libcurl's callbacks.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/Bytes.h"

namespace qinvara {

class ResponseBody {
  public:
    // Keeps at most `mostBytes` of the body.
    ResponseBody(CURL* handle, std::size_t mostBytes) : handle_(handle), mostBytes_(mostBytes) {}

    // Installs the header and write callbacks on the handle.
    void Attach();

    // One header line as libcurl hands it over, line end included.
    void NoteHeader(std::string_view line);

    // One piece of the body; false ends the transfer (the announced length
    // or the most bytes reached, or memory ran out).
    bool Keep(const char* piece, std::size_t length);

    // What arrived so far; the caller may take it.
    Bytes& Received() { return bytes_; }

    // The whole announced body arrived; the transfer was ended there, so
    // libcurl reports a write error that is none.
    bool ReachedAnnouncedLength() const { return reachedLength_; }

    // The Location header of the last response, as sent.
    const std::optional<std::string>& Location() const { return location_; }

    // The status of the last response's status line, when it has one.
    const std::optional<int>& Status() const { return status_; }

  private:
    static std::size_t OnHeader(char* line, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* piece, std::size_t size, std::size_t count, void* self);

    // A 3xx with a location: its body is never the answer, so it is not kept.
    bool IsRedirect() const;

    CURL* handle_;
    std::size_t mostBytes_;
    bool firstPieceSeen_ = false;
    // The announced length of the body, when the response gives a usable one.
    std::optional<std::size_t> contentLength_;
    // Body bytes of this response seen so far, kept or not.
    std::size_t seen_ = 0;
    bool reachedLength_ = false;
    std::optional<int> status_;
    std::optional<std::string> location_;
    Bytes bytes_;
};

}  // namespace qinvara
