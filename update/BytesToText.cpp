#include "update/BytesToText.h"

#include <new>

namespace qinvara {

Text BytesToText(const Bytes& body) noexcept {
    try {
        // Text keeps what comes before the first NUL and nothing else.
        return Text(body.view());
    } catch (const std::bad_alloc&) {
        return Text();
    }
}

}  // namespace qinvara
