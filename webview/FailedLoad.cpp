/*
 * Builds the page shown in place of a failed load and decides whether a load gets it.
 * FailedLoadPage joins a fixed head, the reason FailureReason picks for the LoadFailure, the
 * address passed through EscapeHtml, and a retry link only where OffersRetry allows it.
 * GetsFailedLoadPage judges from the address's scheme and, in its second form, from the failure.
 */
#include "webview/FailedLoad.h"

namespace qinvara::webview {

bool GetsFailedLoadPage(std::string_view address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

bool GetsFailedLoadPage(std::string_view address, LoadFailure failure) {
    // A failure of kind UnsupportedAddress gets the page for any non-empty address ("mailto:a"
    // yes, "" no). Every other failure falls back to the scheme test.
    if (failure == LoadFailure::UnsupportedAddress) return !address.empty();
    return GetsFailedLoadPage(address);
}

bool OffersRetry(LoadFailure failure) { return failure != LoadFailure::UnsupportedAddress; }

std::string_view FailureReason(LoadFailure failure) {
    switch (failure) {
        case LoadFailure::Proxy:
            return "无法连接到代理服务器。请检查代理服务器的设置，或确认代理服务器正在运行。";
        case LoadFailure::Certificate:
            return "网站的安全证书不受信任，无法确认这个网站的真实身份。为了您的安全，没有打开这个"
                   "网页。";
        case LoadFailure::SecureConnection:
            return "无法与网站建立安全连接。";
        case LoadFailure::Name:
            return "找不到这个网站：网址中的服务器名称无法解析。请检查网址和网络连接。";
        case LoadFailure::Connection:
            return "无法连接到网站的服务器。请检查网络连接。";
        case LoadFailure::Timeout:
            return "网站的服务器长时间没有响应。";
        case LoadFailure::OutOfMemory:
            return "这个网页占用的内存过多，已被停止。";
        case LoadFailure::NotResponding:
            return "网页没有响应，已被停止。";
        case LoadFailure::Crashed:
            return "显示这个网页的进程意外终止了。";
        case LoadFailure::UnsupportedAddress:
            return "本程序无法打开这种网址。";
    }
    // Reached only by a value outside the enum's named ones, such as one cast from an int. The
    // switch covers every named failure.
    return "无法打开这个网页。";
}

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    // The result is at least as long as the input, since each escaped character grows to 4 to 6
    // bytes. UTF-8 bytes of non-ASCII text never equal these five, so they pass through unchanged.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string FailedLoadPage(LoadFailure failure, std::string_view address) {
    // The page stands in for the failed one, under its address. It runs no
    // script: its one link asks the view to load the address again.
    std::string page =
        "<!DOCTYPE html>\n"
        "<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>无法打开网页</title>\n"
        "<style>body{font-family:sans-serif;background:#fff;color:#222;margin:48px 64px}"
        "h1{font-size:20px;font-weight:bold}p{font-size:14px;line-height:1.6}"
        ".address{word-break:break-all;color:#555}"
        "a.retry{display:inline-block;font-size:14px;padding:6px 24px;background:#2660aa;"
        "color:#fff;text-decoration:none}"
        "</style></head>\n"
        "<body><h1>无法打开网页</h1>\n<p class=\"reason\">";
    // The reason goes in unescaped. It is always one of FailureReason's fixed literals, never
    // caller text.
    page += FailureReason(failure);
    page += "</p>\n<p class=\"address\">网址：";
    // The address is the only text the caller supplies: "a<b" appears as "a&lt;b".
    page += EscapeHtml(address);
    page += "</p>\n";
    if (OffersRetry(failure)) {
        page += "<p><a class=\"retry\" href=\"";
        page += kRetryAddress;
        page += "\">重试</a></p>\n";
    }
    page += "</body></html>\n";
    return page;
}

}  // namespace qinvara::webview
