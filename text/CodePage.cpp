/*
 * Converts text between the program's GB18030 code page and UTF-8 through iconv, with one
 * converter per direction and per thread, made on first use. Convert loops over iconv, growing the
 * output when it fills. Each byte the source rejects becomes the target's replacement sequence and
 * is skipped, so bad input never makes a conversion fail.
 */
#include "text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace qinvara {
namespace {

class Converter {
  public:
    // Throws when iconv offers no such conversion, so the converter is never left holding iconv's
    // failure value.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's failure value
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts everything; each byte the source code page rejects becomes `replacement`.
    std::string Convert(std::string_view in, std::string_view replacement) {
        std::string out;
        // A first guess with slack; E2BIG doubles it as often as needed.
        out.resize(in.size() * 2 + 16);
        // Resets the shift state so that nothing carries over from an earlier call.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());  // iconv's prototype; it does not write.
        std::size_t srcLeft = in.size();
        std::size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            // Anything but -1 means iconv took every remaining byte.
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
            } else {  // EILSEQ, or EINVAL for a sequence cut off at the end
                if (out.size() - used < replacement.size())
                    out.resize(out.size() * 2 + replacement.size());
                // Writes over the spare room at `used`; the check above ensures the replacement
                // fits there.
                out.replace(used, replacement.size(), replacement);
                used += replacement.size();
                // Skips just one byte and tries the next afresh, so a bad two-byte sequence can
                // give one or two replacements.
                ++src;
                --srcLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        // Drops the unused slack.
        out.resize(used);
        return out;
    }

  private:
    iconv_t cd_;
};

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kGb18030Replacement = "\x84\x31\xA4\x37";

}  // namespace

std::string ToUtf8(const Text& text) {
    // A thread_local converter because an iconv descriptor keeps state between calls and must not
    // be shared across threads.
    thread_local Converter toUtf8("UTF-8", "GB18030");
    return toUtf8.Convert(text.view(), kUtf8Replacement);
}

Text FromUtf8(std::string_view utf8) {
    thread_local Converter fromUtf8("GB18030", "UTF-8");
    return Text(fromUtf8.Convert(utf8, kGb18030Replacement));
}

}  // namespace qinvara
