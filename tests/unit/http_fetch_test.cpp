// HttpFetch against local servers with injected faults (http_test_server.py).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/address_sanitizer.h"
#include "tests/unit/isolated_fetch.h"
#include "tests/unit/local_http_server.h"
#include "update/HttpFetch.h"
#include "update/UpdateLimits.h"

namespace qinvara {
namespace {

using testing::FetchInChild;
using testing::Isolation;
using testing::LocalHttpServer;
using testing::Pattern;

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// Room enough for every body of the table, and time enough for every stall.
constexpr std::size_t kTestMostBytes = std::size_t{64} << 20;
constexpr auto kTestTime = std::chrono::seconds(30);

std::string Fetch(const std::string& address) {
    return std::string(
        HttpFetch(Text(address), {FetchClock::now() + kTestTime, kTestMostBytes}).view());
}

// PORT in a row's text stands for a listener's port.
std::string WithPort(std::string text, int port) {
    for (std::size_t at; (at = text.find("PORT")) != std::string::npos;) {
        text.replace(at, 4, std::to_string(port));
    }
    return text;
}

std::string ErrorPage(const std::string& status) {
    return "<html><body><h1>" + status + "</h1>\r\n<p>\xb4\xed\xce\xf3 page</p></body></html>\r\n";
}

// --- Bodies: whatever the server sends, up to where it stops ------------

struct BodyCase {
    const char* name;
    const char* path;
    std::string expected;
};
void PrintTo(const BodyCase& row, std::ostream* out) { *out << row.name; }

class BodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyTest, ResultIsTheBodyAsReceived) {
    const std::string body = Fetch(LocalHttpServer::Shared().Http(GetParam().path));
    ASSERT_EQ(body.size(), GetParam().expected.size());
    EXPECT_TRUE(body == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, BodyTest,
    ::testing::Values(BodyCase{"Plain", "/plain", "plain body\n"},
                      BodyCase{"NotFoundPage", "/status/404", ErrorPage("404")},
                      BodyCase{"ServerErrorPage", "/status/500", ErrorPage("500")},
                      BodyCase{"LengthMissing", "/length/missing", "no length given\r\n"},
                      BodyCase{"LengthZero", "/length/zero", "zero length\r\n"},
                      BodyCase{"LengthNegative", "/length/negative", "negative length\r\n"},
                      BodyCase{"LengthNotANumber", "/length/text", "length in words\r\n"},
                      BodyCase{"LengthAbovePieceSize", "/length/large", Pattern(300000)},
                      BodyCase{"BytesPastTheLengthDropped", "/length/overlong", "1"},
                      BodyCase{"FiveMebibytes", "/large", Pattern(std::size_t{5} * 1024 * 1024)},
                      BodyCase{"Chunked", "/chunked", Pattern(250001)},
                      BodyCase{"NulBytesKept", "/nul", std::string("1\0junk\0\xff", 8)},
                      BodyCase{"ClosedBeforeLength", "/break/length", Pattern(400)},
                      BodyCase{"ResetMidBody", "/break/reset", Pattern(400)},
                      BodyCase{"ClosedMidChunk", "/break/chunked", Pattern(350)},
                      BodyCase{"RedirectRelative", "/redirect/one", "1"},
                      BodyCase{"RedirectAbsolute", "/redirect/absolute", "1"},
                      BodyCase{"RedirectChain", "/redirect/chain/5", "1"},
                      BodyCase{"TenRedirectsFollowed", "/redirect/chain/9", "1"},
                      BodyCase{"EleventhRedirectNotFollowed", "/redirect/chain/10", ""},
                      BodyCase{"RedirectLoopGivesNothing", "/redirect/loop", ""},
                      BodyCase{"RedirectToFtpGivesNothing", "/redirect/ftp", ""}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(HttpFetch, SchemeIsCaseInsensitive) {
    const int port = LocalHttpServer::Shared().Port("http");
    EXPECT_EQ(Fetch("HTTP://127.0.0.1:" + std::to_string(port) + "/one"), "1");
}

// --- Servers that stop answering ----------------------------------------

struct StallCase {
    const char* name;
    const char* listener;
    const char* path;
    std::string expected;
    int mostSeconds = 30;  // generous: the point is that the fetch ends at all
};
void PrintTo(const StallCase& row, std::ostream* out) { *out << row.name; }

class StallTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallTest, EndsWithWhatArrived) {
    const LocalHttpServer& server = LocalHttpServer::Shared();
    const std::string address =
        "http://127.0.0.1:" + std::to_string(server.Port(GetParam().listener)) + GetParam().path;
    const auto start = std::chrono::steady_clock::now();
    const std::string body = Fetch(address);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(GetParam().mostSeconds));
    EXPECT_TRUE(body == GetParam().expected) << body.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, StallTest,
    ::testing::Values(StallCase{"AcceptsAndNeverAnswers", "silent", "/plain", ""},
                      StallCase{"StopsMidBody", "http", "/stall", Pattern(400)},
                      // Ends at the announced length, without waiting for the close.
                      // Well below the stall time-out that a wait for the close would hit.
                      StallCase{"KeptOpenAfterTheBody", "http", "/length/kept-open", "1", 4}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// A port bound but not listening refuses every connection.
class RefusingPort {
  public:
    RefusingPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    ~RefusingPort() { close(socket_); }
    int Port() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
};

TEST(HttpFetch, ConnectionRefusedGivesNothing) {
    RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/plain"), "");
}

// --- The request as the server sees it ------------------------------------

struct Request {
    std::string line;
    std::vector<std::string> headers;  // sorted
    bool endsAfterHeaders = false;
};

Request ParseRequest(const std::string& head) {
    Request request;
    std::size_t end = head.find("\r\n\r\n");
    request.endsAfterHeaders = end != std::string::npos && end + 4 == head.size();
    std::size_t start = 0;
    bool first = true;
    while (start < end) {
        std::size_t lineEnd = head.find("\r\n", start);
        std::string line = head.substr(start, lineEnd - start);
        if (first) {
            request.line = line;
        } else {
            request.headers.push_back(line);
        }
        first = false;
        start = lineEnd + 2;
    }
    std::sort(request.headers.begin(), request.headers.end());
    return request;
}

struct RequestCase {
    const char* name;
    const char* userInfo;  // "user:password@" or ""
    const char* pathAndMore;
    const char* requestTarget;
    const char* authorization;  // expected header value, or "" for none
};
void PrintTo(const RequestCase& row, std::ostream* out) { *out << row.name; }

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, ServerReceivesExactlyOurRequest) {
    const std::string hostPort =
        "127.0.0.1:" + std::to_string(LocalHttpServer::Shared().Port("http"));
    const RequestCase& row = GetParam();
    const Request request =
        ParseRequest(Fetch(std::string("http://") + row.userInfo + hostPort + row.pathAndMore));

    EXPECT_EQ(request.line, std::string("GET ") + row.requestTarget + " HTTP/1.0");
    std::vector<std::string> expected = {"Accept: */*", "Host: " + hostPort,
                                         std::string("User-Agent: ") + kUserAgent};
    if (*row.authorization != '\0') {
        expected.push_back(std::string("Authorization: ") + row.authorization);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(request.headers, expected);
    EXPECT_TRUE(request.endsAfterHeaders);
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, RequestTest,
    ::testing::Values(
        RequestCase{"PathAndQuery", "", "/echo?q=1", "/echo?q=1", ""},
        RequestCase{"FragmentNotSent", "", "/echo/page?x=1#part", "/echo/page?x=1", ""},
        RequestCase{"FragmentBeforeQuestionMark", "", "/echo#a?b", "/echo", ""},
        RequestCase{"EmptyQueryKept", "", "/echo?", "/echo?", ""},
        RequestCase{"BlanksAndHighBytesNotEncoded", "", "/echo/a b/\xc4\xe3?q=x y&\xba\xc3",
                    "/echo/a b/\xc4\xe3?q=x y&\xba\xc3", ""},
        RequestCase{"EscapesKeptAsGiven", "", "/echo/%41%zz?%20", "/echo/%41%zz?%20", ""},
        RequestCase{"DotSegmentsKept", "", "/echo/../echo/./x", "/echo/../echo/./x", ""},
        // "user:secret" and "user:" in Base64.
        RequestCase{"UserAndPassword", "user:secret@", "/echo", "/echo", "Basic dXNlcjpzZWNyZXQ="},
        RequestCase{"UserWithoutPassword", "user@", "/echo", "/echo", "Basic dXNlcjo="}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// --- Addresses that are never requested -----------------------------------

struct RefusedAddressCase {
    const char* name;
    std::string address;  // "PORT" stands for the plain listener's port
};
void PrintTo(const RefusedAddressCase& row, std::ostream* out) { *out << row.name; }

class RefusedAddressTest : public ::testing::TestWithParam<RefusedAddressCase> {};

TEST_P(RefusedAddressTest, GivesNothingWithoutConnecting) {
    const LocalHttpServer& server = LocalHttpServer::Shared();
    std::string address = WithPort(GetParam().address, server.Port("http"));
    if (std::size_t at = address.find("WORKDIR"); at != std::string::npos) {
        address.replace(at, 7, server.WorkDir());
    }
    const int before = server.PlainConnections();
    EXPECT_EQ(Fetch(address), "");
    // The count query itself is the one connection in between.
    EXPECT_EQ(server.PlainConnections(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, RefusedAddressTest,
    ::testing::Values(RefusedAddressCase{"Empty", ""},
                      RefusedAddressCase{"Ftp", "ftp://127.0.0.1:PORT/one"},
                      RefusedAddressCase{"Gopher", "gopher://127.0.0.1:PORT/one"},
                      RefusedAddressCase{"File", "file://WORKDIR/ca.pem"},
                      RefusedAddressCase{"NoScheme", "127.0.0.1:PORT/one"},
                      RefusedAddressCase{"UnknownScheme", "qv://127.0.0.1:PORT/one"},
                      RefusedAddressCase{"PortOutOfRange", "http://127.0.0.1:99999/one"},
                      RefusedAddressCase{"BrokenBracket", "http://[127.0.0.1:PORT/one"},
                      RefusedAddressCase{"BlankInHost", "http://127.0.0.1 :PORT/one"}),
    [](const ::testing::TestParamInfo<RefusedAddressCase>& info) {
        return std::string(info.param.name);
    });

// --- The kept client carries nothing from one fetch into the next ----------

struct EarlierFetchCase {
    const char* name;
    const char* path;
};
void PrintTo(const EarlierFetchCase& row, std::ostream* out) { *out << row.name; }

class EarlierFetchTest : public ::testing::TestWithParam<EarlierFetchCase> {};

TEST_P(EarlierFetchTest, LeavesNextRequestPlain) {
    const LocalHttpServer& server = LocalHttpServer::Shared();
    const int port = server.Port("http");
    Fetch("http://user:secret@127.0.0.1:" + std::to_string(port) + GetParam().path);

    const Request next = ParseRequest(Fetch(server.Http("/echo/next")));
    EXPECT_EQ(next.line, "GET /echo/next HTTP/1.0");
    EXPECT_EQ(next.headers.size(), 3u);  // Accept, Host and User-Agent only
    EXPECT_EQ(Fetch(server.Http("/plain")), "plain body\n");
}

INSTANTIATE_TEST_SUITE_P(HttpFetch, EarlierFetchTest,
                         ::testing::Values(EarlierFetchCase{"Redirected", "/redirect/one"},
                                           EarlierFetchCase{"RedirectLoop", "/redirect/loop"},
                                           EarlierFetchCase{"WithCredentials", "/echo"},
                                           EarlierFetchCase{"BrokenOff", "/break/reset"}),
                         [](const ::testing::TestParamInfo<EarlierFetchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HttpFetch, RefusedConnectionLeavesNextFetchWorking) {
    RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    Fetch("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/plain");
    EXPECT_EQ(Fetch(LocalHttpServer::Shared().Http("/one")), "1");
}

// --- Fetches in a child process with a private view of the system ----------

struct ChildCase {
    const char* name;
    // "http", "https_good", ... : the listener whose port replaces PORT.
    const char* listener;
    const char* address;
    bool trustTestAuthority;
    bool noNetwork;
    std::string expected;
};
void PrintTo(const ChildCase& row, std::ostream* out) { *out << row.name; }

class ChildTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ChildTest, FetchGivesExpectedBody) {
    const LocalHttpServer& server = LocalHttpServer::Shared();
    const ChildCase& row = GetParam();
    const std::string address = WithPort(row.address, server.Port(row.listener));
    Isolation isolation;
    if (row.trustTestAuthority) isolation.trustedBundle = server.WorkDir() + "/bundle.pem";
    isolation.noNetwork = row.noNetwork;

    const testing::ChildFetch fetched = FetchInChild(address, isolation);
    if (!fetched.isolated) GTEST_SKIP() << "no privilege for private namespaces";
    EXPECT_TRUE(fetched.exitedCleanly);
    EXPECT_EQ(fetched.body, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, ChildTest,
    ::testing::Values(
        // Trusted only because the test CA joins the system bundle; libcurl's
        // checks stay as they are.
        ChildCase{"HttpsTrusted", "https_good", "https://127.0.0.1:PORT/plain", true, false,
                  "plain body\n"},
        ChildCase{"HttpsTrustedByName", "https_good", "https://localhost:PORT/one", true, false,
                  "1"},
        ChildCase{"HttpsErrorPage", "https_good", "https://127.0.0.1:PORT/status/404", true, false,
                  ErrorPage("404")},
        ChildCase{"HttpsWrongHostName", "https_wrong_name", "https://127.0.0.1:PORT/plain", true,
                  false, ""},
        ChildCase{"HttpsUntrusted", "https_untrusted", "https://127.0.0.1:PORT/plain", true, false,
                  ""},
        ChildCase{"HttpsWithoutTestAuthority", "https_good", "https://127.0.0.1:PORT/plain", false,
                  false, ""},
        ChildCase{"NameNotFound", "http", "http://no-such-host.invalid/plain", false, true, ""}),
    [](const ::testing::TestParamInfo<ChildCase>& info) { return std::string(info.param.name); });

// --- The system's proxy settings --------------------------------------------
// The plain listener also acts as the proxy: it answers absolute-form targets
// the same way.

struct ProxyCase {
    const char* name;
    std::vector<std::string> environment;
    const char* address;
    const char* requestLine;
    const char* host;
};
void PrintTo(const ProxyCase& row, std::ostream* out) { *out << row.name; }

class ProxyTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyTest, RequestTakesTheWayTheSystemChooses) {
    const int port = LocalHttpServer::Shared().Port("http");
    const ProxyCase& row = GetParam();
    Isolation isolation;
    for (const std::string& variable : row.environment) {
        isolation.environment.push_back(WithPort(variable, port));
    }

    const testing::ChildFetch fetched = FetchInChild(WithPort(row.address, port), isolation);
    ASSERT_TRUE(fetched.exitedCleanly);
    const Request request = ParseRequest(fetched.body);
    EXPECT_EQ(request.line, WithPort(row.requestLine, port));
    std::vector<std::string> expected = {"Accept: */*", "Host: " + WithPort(row.host, port),
                                         std::string("User-Agent: ") + kUserAgent};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(request.headers, expected);
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, ProxyTest,
    ::testing::Values(
        // Port 1 has no server: only the proxy can answer.
        ProxyCase{"ThroughProxy",
                  {"http_proxy=http://127.0.0.1:PORT"},
                  "http://localhost:1/echo/proxied?x=1#f",
                  "GET http://localhost:1/echo/proxied?x=1 HTTP/1.0",
                  "localhost:1"},
        ProxyCase{"ThroughProxyDefaultPort",
                  {"http_proxy=http://127.0.0.1:PORT"},
                  "http://localhost/echo/a b",
                  "GET http://localhost/echo/a b HTTP/1.0",
                  "localhost"},
        // The system's resolver reads this one; libcurl on its own would not.
        ProxyCase{"UpperCaseVariable",
                  {"HTTP_PROXY=http://127.0.0.1:PORT"},
                  "http://localhost:1/echo/upper",
                  "GET http://localhost:1/echo/upper HTTP/1.0",
                  "localhost:1"},
        ProxyCase{"ExcludedHostGoesDirect",
                  {"http_proxy=http://127.0.0.1:PORT", "no_proxy=127.0.0.1"},
                  "http://127.0.0.1:PORT/echo/direct",
                  "GET /echo/direct HTTP/1.0",
                  "127.0.0.1:PORT"},
        // libcurl on its own would use this one; the system's resolver does not.
        ProxyCase{"LibcurlOnlyVariableIgnored",
                  {"all_proxy=http://127.0.0.1:PORT"},
                  "http://127.0.0.1:PORT/echo/direct",
                  "GET /echo/direct HTTP/1.0",
                  "127.0.0.1:PORT"},
        // A PAC file (run by the resolver's PAC runner) names the proxy.
        ProxyCase{"ProxyFromPacFile",
                  {"http_proxy=pac+http://127.0.0.1:PORT/proxy.pac"},
                  "http://localhost:1/echo/pac",
                  "GET http://localhost:1/echo/pac HTTP/1.0",
                  "localhost:1"}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// The resolver fetches a PAC file without a time limit of its own; its
// server accepting and never answering must not hold the fetch past its
// deadline, and the look-up left behind must not upset the process's end.
TEST(HttpFetch, SilentPacServerEndsAtTheDeadline) {
    const LocalHttpServer& server = LocalHttpServer::Shared();
    Isolation isolation;
    isolation.environment = {
        "http_proxy=pac+http://127.0.0.1:" + std::to_string(server.Port("silent")) + "/proxy.pac"};
    isolation.milliseconds = "1500";
    const auto start = std::chrono::steady_clock::now();
    const testing::ChildFetch fetched = FetchInChild(server.Http("/one"), isolation);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    EXPECT_TRUE(fetched.exitedCleanly);
    EXPECT_EQ(fetched.body, "");
}

// --- The name server ----------------------------------------------------------

// glibc's resolver gives a name server that never answers twice 5 s before
// it fails; the fetch must end by its deadline all the same, and the look-up
// it leaves behind must not hold the process's end. One that refuses fails
// the look-up at once.
struct NameServerCase {
    const char* name;
    Isolation::NameServer server;
};
void PrintTo(const NameServerCase& row, std::ostream* out) { *out << row.name; }

class NameServerTest : public ::testing::TestWithParam<NameServerCase> {};

TEST_P(NameServerTest, FetchAndProcessEndByTheDeadline) {
    Isolation isolation;
    isolation.nameServer = GetParam().server;
    isolation.milliseconds = "1500";
    const auto start = std::chrono::steady_clock::now();
    const testing::ChildFetch fetched = FetchInChild("http://update.example/one", isolation);
    if (!fetched.isolated) GTEST_SKIP() << "no privilege for private namespaces";
    // Half the silent server's 10 s, and room for a busy machine besides.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_TRUE(fetched.exitedCleanly);
    EXPECT_EQ(fetched.body, "");
}

INSTANTIATE_TEST_SUITE_P(HttpFetch, NameServerTest,
                         ::testing::Values(NameServerCase{"Silent", Isolation::NameServer::Silent},
                                           NameServerCase{"Refusing",
                                                          Isolation::NameServer::Refusing}),
                         [](const ::testing::TestParamInfo<NameServerCase>& info) {
                             return std::string(info.param.name);
                         });

// --- The most bytes kept ------------------------------------------------------

struct MostBytesCase {
    const char* name;
    const char* path;
    std::size_t mostBytes;
    std::string expected;
};
void PrintTo(const MostBytesCase& row, std::ostream* out) { *out << row.name; }

class MostBytesTest : public ::testing::TestWithParam<MostBytesCase> {};

TEST_P(MostBytesTest, ReadingStopsThereWithTheBodySoFar) {
    const MostBytesCase& row = GetParam();
    const auto start = std::chrono::steady_clock::now();
    const Bytes body = HttpFetch(Text(LocalHttpServer::Shared().Http(row.path)),
                                 {FetchClock::now() + kTestTime, row.mostBytes});
    // An endless body is not read on past the most bytes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    ASSERT_EQ(body.size(), row.expected.size());
    EXPECT_TRUE(body.view() == row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, MostBytesTest,
    ::testing::Values(MostBytesCase{"SwitchFromLongBody", "/large", kSwitchMostBytes,
                                    Pattern(kSwitchMostBytes)},
                      MostBytesCase{"SwitchFromEndlessBody", "/endless", kSwitchMostBytes,
                                    Pattern(kSwitchMostBytes)},
                      MostBytesCase{"SwitchKeepsNulAndAfter", "/nul", kSwitchMostBytes,
                                    std::string("1\0junk\0\xff", 8)},
                      MostBytesCase{"UpdateTextFromLongBody", "/large", kUpdateTextMostBytes,
                                    Pattern(kUpdateTextMostBytes)},
                      MostBytesCase{"UpdateTextFromEndlessBody", "/endless", kUpdateTextMostBytes,
                                    Pattern(kUpdateTextMostBytes)},
                      MostBytesCase{"UpdateTextFromChunkedBody", "/chunked", kUpdateTextMostBytes,
                                    Pattern(250001)},
                      MostBytesCase{"ChunkedCutMidChunk", "/chunked", 5000, Pattern(5000)},
                      MostBytesCase{"LengthEqualToMost", "/length/large", 300000, Pattern(300000)},
                      MostBytesCase{"LengthOneAboveMost", "/length/large", 299999, Pattern(299999)},
                      // Each redirect's own body (28 bytes) is not kept, so it cannot use
                      // up the room of the answer.
                      MostBytesCase{"RedirectBodiesNotCounted", "/redirect/chain/3", 1, "1"},
                      MostBytesCase{"NothingKept", "/plain", 0, ""}),
    [](const ::testing::TestParamInfo<MostBytesCase>& info) {
        return std::string(info.param.name);
    });

// --- The deadline -----------------------------------------------------------------

struct DeadlineCase {
    const char* name;
    const char* listener;
    const char* path;
    int milliseconds;
    // The body is a prefix of the pattern at least this long (trickles), or
    // exactly `expected`.
    std::size_t leastPatternBytes;
    std::string expected;
};
void PrintTo(const DeadlineCase& row, std::ostream* out) { *out << row.name; }

class DeadlineTest : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(DeadlineTest, FetchEndsByItsDeadline) {
    const DeadlineCase& row = GetParam();
    const LocalHttpServer& server = LocalHttpServer::Shared();
    const std::string address =
        "http://127.0.0.1:" + std::to_string(server.Port(row.listener)) + row.path;
    const auto start = FetchClock::now();
    const Bytes body = HttpFetch(
        Text(address), {start + std::chrono::milliseconds(row.milliseconds), kTestMostBytes});
    // Well below the 4 s of silence or connecting that end a fetch otherwise.
    EXPECT_LT(FetchClock::now() - start, std::chrono::milliseconds(row.milliseconds + 700));
    if (row.leastPatternBytes > 0) {
        EXPECT_GE(body.size(), row.leastPatternBytes);
        EXPECT_TRUE(body.view() == Pattern(body.size())) << body.size() << " bytes";
    } else {
        EXPECT_TRUE(body.view() == row.expected) << body.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    HttpFetch, DeadlineTest,
    ::testing::Values(
        // One byte every 0.3 s never stalls, and would go on for 5 minutes.
        DeadlineCase{"TrickleGivesWhatArrived", "http", "/trickle", 1500, 3, ""},
        DeadlineCase{"TrickleOfHugeLengthGivesWhatArrived", "http", "/trickle/huge", 1500, 3, ""},
        DeadlineCase{"SilentServer", "silent", "/plain", 1500, 0, ""},
        // Six hops of 0.6 s each: the deadline falls in the fourth.
        DeadlineCase{"SlowRedirectsCutOff", "http", "/redirect/slow/5", 2000, 0, ""},
        DeadlineCase{"SlowRedirectsInTime", "http", "/redirect/slow/1", 3000, 0, "1"},
        DeadlineCase{"AlreadyPassed", "http", "/one", 0, 0, ""}),
    [](const ::testing::TestParamInfo<DeadlineCase>& info) {
        return std::string(info.param.name);
    });

TEST(HttpFetch, PassedDeadlineMakesNoConnection) {
    const LocalHttpServer& server = LocalHttpServer::Shared();
    const int before = server.PlainConnections();
    EXPECT_EQ(HttpFetch(Text(server.Http("/one")), {FetchClock::now(), kTestMostBytes}).size(), 0u);
    EXPECT_EQ(server.PlainConnections(), before + 1);  // the count query's own
}

// --- Running out of memory ---------------------------------------------------

TEST(HttpFetch, OutOfMemoryEndsWithTheBytesSoFar) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "an address-space limit breaks the sanitizer's shadow memory";
    const LocalHttpServer& server = LocalHttpServer::Shared();
    Isolation isolation;
    isolation.addressSpace = rlim_t{384} << 20;
    // Each thread that allocates (the proxy look-up's, GLib's) would otherwise
    // reserve a malloc arena of 64 MiB of that space, and the fetch could run
    // out before its first byte.
    isolation.environment = {"MALLOC_ARENA_MAX=1"};
    // An endless body; the child's memory runs out long before it does.
    const testing::ChildFetch fetched = FetchInChild(server.Http("/endless"), isolation);
    ASSERT_TRUE(fetched.exitedCleanly);
    EXPECT_GT(fetched.body.size(), std::size_t{1} << 20);
    EXPECT_LT(fetched.body.size(), std::size_t{384} << 20);
    EXPECT_TRUE(fetched.body == Pattern(fetched.body.size()));
}

}  // namespace
}  // namespace qinvara
