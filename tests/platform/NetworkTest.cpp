/*
 * Checks web requests, the queue that brings work to the main thread, and the device's address
 * opening and identifier, against real servers on the loopback interface. Requests and posted
 * continuations both finish only while the engine runs frames, so the tests start something, tick
 * the engine, then look at what arrived. Callbacks write into the test's own locals, which
 * therefore have to outlive the frames that run them. Some tests destroy or restart the engine
 * halfway to see what handles, posters and stored values do afterwards.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Random.h"
#include "platform/device/Device.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace ringfall::platform {
// Failures name the result instead of printing its bytes.
void PrintTo(HttpResult r, std::ostream* os) { *os << HttpResultName(r); }
}  // namespace ringfall::platform

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::EngineTest;
using ringfall::testing::LoopbackServer;
using ringfall::testing::TickUntil;

namespace {

// Shared by the plain server of the fixture and the TLS one, so a failure over https can't come
// from a missing page.
void Routes(httplib::Server& s) {
  s.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello ring", "text/plain"); });
  s.Get("/bytes", [](const httplib::Request&, httplib::Response& r) {
    // The length is given because the data starts with a zero byte; built from the literal alone,
    // the string would be empty.
    r.set_content(std::string("\x00\x01\xff\x7f", 4), "application/octet-stream");
  });
  // Sends back type and body joined by a bar, so one comparison shows that both arrived unchanged.
  s.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content(q.get_header_value("Content-Type") + "|" + q.body, "text/plain");
  });
  s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
    r.status = 404;
    r.set_content("no such page", "text/plain");
  });
  s.Get("/big",
        [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(5000, 'x'), "text/plain"); });
  // No length announced: the cap must hold while the bytes come.
  s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& r) {
    r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      std::string part(1000, 'y');
      // Five parts of 1000 bytes make 5000, the same total as /big, so the two routes differ only
      // in whether the length is known beforehand.
      for (int i = 0; i < 5; ++i) sink.write(part.data(), part.size());
      sink.done();
      return true;
    });
  });
  s.Get("/to-text", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/text"); });
  // A web address that leads to a file: the scheme check has to hold for the target of a redirect
  // too, not just for the address first asked for.
  s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname"); });
  s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
}

struct NetworkTest : EngineTest {
  LoopbackServer server{Routes};

  // Sends the request and runs frames until its callback has copied the response out. The callback
  // holds references to this call's locals, so the wait must end before returning. Failed requests
  // call back too, which lets the failure tests use the same path.
  HttpResponse Fetch(HttpRequest request) {
    bool called = false;
    HttpResponse got;
    request.OnComplete([&](const HttpResponse& r) {
      called = true;
      got = r;
    });
    request.Send();
    // Checked before the first tick: callers may rely on finishing their own setup after Send
    // without the callback cutting in.
    EXPECT_FALSE(called) << "a request never calls back inside Send";
    EXPECT_TRUE(TickUntil(*engine, [&] { return called; }));
    return got;
  }
};

}  // namespace

// What counts as a web address: http or https, then a host, then anything.
TEST(WebAddress, NeedsASchemeAndAHost) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://h", true},       {"HTTP://example.com/x?y", true}, {"https:///x", false}, {"https://", false},
      {"http://?q", false},      {"http://#f", false},             {"ftp://h/x", false},  {"https://h x", false},
      {"//example.com", false},  {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsWebAddress(c.url), c.ok) << c.url;
  EXPECT_TRUE(platform::IsWebAddress("https://h/" + std::string(2038, 'a')));
  EXPECT_FALSE(platform::IsWebAddress("https://h/" + std::string(2039, 'a'))) << "longer than 2048";
}

TEST_F(NetworkTest, GetTextBytesAndPostWithItsContentType) {
  HttpResponse text = Fetch(HttpRequest::Get(server.Url("/text")));
  EXPECT_EQ(text.result, HttpResult::Success);
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.text(), "hello ring");
  EXPECT_EQ(text.contentType, "text/plain");

  HttpResponse bytes = Fetch(HttpRequest::Get(server.Url("/bytes")));
  EXPECT_EQ(bytes.body, (std::vector<uint8_t>{0x00, 0x01, 0xff, 0x7f}));

  std::string body(3000, 'b');  // above curl's size for an immediate body
  HttpResponse echo = Fetch(HttpRequest::Post(server.Url("/echo"), body, "application/json"));
  EXPECT_TRUE(echo.ok()) << echo.error;
  EXPECT_EQ(echo.text(), "application/json|" + body);

  // The redirect is followed inside the request, so the caller sees only the final page.
  HttpResponse redirected = Fetch(HttpRequest::Get(server.Url("/to-text")));
  EXPECT_EQ(redirected.text(), "hello ring");
}

TEST_F(NetworkTest, FailuresAreToldApart) {
  ringfall::testing::SilentListener silent;
  // A short limit keeps the case with the silent server to about a third of a second.
  HttpOptions shortWait;
  shortWait.connectTimeout = 0.3f;
  shortWait.timeout = 0.3f;
  HttpOptions smallCap;
  // Below the 5000 bytes of both big pages, so each must be cut off.
  smallCap.maxBytes = 1000;
  // The status is that of the last response whose headers came in: 0 when none did or the address
  // was turned down before sending, 200 for a body that outgrew the cap, 302 when a redirect was
  // the last thing received.
  struct Case {
    const char* what;
    std::string url;
    HttpOptions options;
    HttpResult result;
    long status;
  } cases[] = {
      {"status 404", server.Url("/missing"), {}, HttpResult::HttpError, 404},
      {"refused", ringfall::testing::RefusedUrl("/"), {}, HttpResult::NetworkError, 0},
      {"no answer", silent.Url("/"), shortWait, HttpResult::TimedOut, 0},
      {"announced too large", server.Url("/big"), smallCap, HttpResult::TooLarge, 200},
      {"streamed too large", server.Url("/big-chunked"), smallCap, HttpResult::TooLarge, 200},
      {"ftp", "ftp://127.0.0.1/file", {}, HttpResult::BadAddress, 0},
      {"file", "file:///etc/passwd", {}, HttpResult::BadAddress, 0},
      {"control character", server.Url("/te\nxt"), {}, HttpResult::BadAddress, 0},
      {"redirect to a file", server.Url("/to-file"), {}, HttpResult::BadAddress, 302},
      {"endless redirects", server.Url("/loop"), {}, HttpResult::NetworkError, 302},
  };
  for (const Case& c : cases) {
    HttpResponse r = Fetch(HttpRequest::Get(c.url, c.options));
    EXPECT_EQ(r.result, c.result) << c.what << ": " << HttpResultName(r.result) << " " << r.error;
    EXPECT_EQ(r.status, c.status) << c.what;
    // A timeout counts as a network error for callers that ask only this, though its result stays
    // distinct.
    EXPECT_EQ(r.isNetworkError(), c.result == HttpResult::NetworkError || c.result == HttpResult::TimedOut) << c.what;
    EXPECT_EQ(r.isHttpError(), c.result == HttpResult::HttpError) << c.what;
    // What came in before the cap was hit is dropped, so a caller can't mistake a truncated body
    // for a whole one.
    if (c.result == HttpResult::TooLarge) {
      EXPECT_TRUE(r.body.empty()) << c.what;
    }
  }
  // Failed requests must leave the client's list as well, or they would pile up there.
  EXPECT_EQ(HttpClient::Of(*engine).InFlight(), 0u);
}

namespace {
// A certificate for 127.0.0.1 that no authority signed.
std::unique_ptr<httplib::Server> SelfSignedServer() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  X509* cert = X509_new();
  // The field counts from zero, so 2 means an X.509 version 3 certificate.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from a minute ago for an hour, so the dates give no reason to refuse it and only the
  // missing authority does.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, which with a signature by its own key makes it
  // self-signed.
  X509_set_issuer_name(cert, name);
  // Signing comes last because the signature covers the fields set above; a later change would
  // invalidate it.
  X509_sign(cert, key, EVP_sha256());
  auto server = std::make_unique<httplib::SSLServer>(cert, key);
  // The server's TLS context holds its own references to both, so these are released here.
  X509_free(cert);
  EVP_PKEY_free(key);
  return server;
}
}  // namespace

TEST_F(NetworkTest, CertificatesAreVerified) {
  LoopbackServer tls(Routes, SelfSignedServer(), "https");
  // The page exists on this server; only the certificate stands in the way. The handshake fails
  // before any HTTP is spoken, hence status 0 and an empty body.
  HttpResponse r = Fetch(HttpRequest::Get(tls.Url("/text")));
  EXPECT_EQ(r.result, HttpResult::NetworkError) << r.error;
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.body.empty());
}

namespace {
// Makes two requests one after the other from a coroutine, the second only once the first has
// answered.
class Fetcher : public MonoBehaviour {
  RF_COMPONENT(Fetcher)
 public:
  std::string url;
  std::vector<std::string> got;
  Routine Run() {
    HttpRequest first = HttpRequest::Get(url);
    // Send is never called here: awaiting the request is what starts it, and the routine resumes
    // with the response.
    HttpResponse a = co_await first;
    got.push_back(a.text());
    // The server matches routes by path without the query, so this is answered by /text again.
    HttpRequest second = HttpRequest::Get(url + "?again");
    HttpResponse b = co_await second;
    got.push_back(b.text());
  }
};
}  // namespace

TEST_F(NetworkTest, RoutinesAwaitRequestsAndAbortedOnesNeverCallBack) {
  auto* f = CreateObject("fetcher")->AddComponent<Fetcher>();
  f->url = server.Url("/text");
  StartCoroutine(f, f->Run());
  ASSERT_TRUE(TickUntil(*engine, [&] { return f->got.size() == 2; }));
  EXPECT_EQ(f->got, (std::vector<std::string>{"hello ring", "hello ring"}));

  bool called = false;
  HttpRequest r = HttpRequest::Get(server.Url("/big"));
  r.OnComplete([&](const HttpResponse&) { called = true; }).Send();
  // Abort takes effect at once: the request is done with its result set before another frame runs.
  r.Abort();
  EXPECT_TRUE(r.isDone());
  EXPECT_EQ(r.response().result, HttpResult::Aborted);
  // Gives a late callback several frames in which to show up.
  Frames(5);
  EXPECT_FALSE(called);
}

TEST_F(NetworkTest, RequestsInFlightWhenTheEngineGoesAreDroppedQuietly) {
  ringfall::testing::SilentListener silent;
  bool called = false;
  HttpRequest r = HttpRequest::Get(silent.Url("/"));
  r.OnComplete([&](const HttpResponse&) { called = true; }).Send();
  // Lets the transfer get under way, so the engine goes while the request is waiting for an
  // answer.
  Frames(2);
  engine.reset();
  EXPECT_FALSE(called);
  // The handle outlives the engine and still tells how the request ended.
  EXPECT_EQ(r.response().result, HttpResult::Aborted);
}

// The main-thread queue.

using MainThreadQueueTest = EngineTest;

TEST_F(MainThreadQueueTest, ContinuationsFromOtherThreadsRunOnTheMainThreadInOrder) {
  MainThreadPoster poster = MainThreadQueue::Of(*engine).Poster();
  const auto mainThread = std::this_thread::get_id();
  // One list per posting thread, since the threads interleave freely and only the order within
  // each is promised. The lists need no lock as long as the continuations run on the main thread.
  std::vector<std::vector<int>> seen(4);
  std::atomic<int> offMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i)
        poster.Post([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          seen[static_cast<size_t>(t)].push_back(i);
        });
    });
  // Joining first means all 800 continuations are queued before the single frame that must drain
  // them.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(seen[0].empty()) << "nothing runs before the frame drains the queue";
  Frames(1);
  EXPECT_EQ(offMain.load(), 0);
  for (auto& s : seen) {
    // The full count together with sorted order means the numbers 0 to 199 came through without
    // loss, repeats or swaps.
    ASSERT_EQ(s.size(), 200u);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
  }
}

TEST_F(MainThreadQueueTest, AFailingContinuationIsLoggedAndOnePostedWhileDrainingWaitsAFrame) {
  LogCapture log;
  MainThreadQueue& q = MainThreadQueue::Of(*engine);
  std::vector<std::string> order;
  // Posted first, so that the next one running at all shows the exception didn't stop the drain.
  q.Post([] { throw std::runtime_error("boom"); });
  q.Post([&] {
    order.push_back("second");
    // Goes into the next frame's batch; if it ran in the same drain, a continuation that posts
    // itself again could keep the frame from ending.
    q.Post([&] { order.push_back("posted while draining"); });
  });
  Frames(1);
  EXPECT_EQ(order, std::vector<std::string>{"second"});
  EXPECT_EQ(log.Count(LogLevel::Error, "boom"), 1);
  Frames(1);
  EXPECT_EQ(order.size(), 2u);

  // A poster may be kept by another thread longer than the engine lives, so it has to notice that
  // the queue is gone and say so by returning false.
  MainThreadPoster poster = q.Poster();
  engine.reset();
  EXPECT_FALSE(poster.Post([] {})) << "posting to a finished run drops the continuation";
}

// Opening addresses and the device's identifier.

using DeviceTest = EngineTest;

TEST_F(DeviceTest, OnlyWebAndStoreAddressesOpen) {
  LogCapture log;
  // The list of opened addresses is static and would otherwise carry over from one test to the
  // next.
  Device::ClearOpenedURLs();
  // The last two rows sit around the length limit: 20 + 2048 characters is too long, while 14 +
  // 2034 is exactly 2048 and opens.
  struct Case {
    std::string address;
    bool opens;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=com.velmar.ringfall", true},
      {"http://example.org/", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"market://details?id=com.velmar.ringfall", true},
      {"market://", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://x#Intent;end", false},
      {"ftp://example.org/", false},
      {"https://example.org/a b", false},
      {"https://example.org/\x1b[31m", false},
      {"https://example.org/\n", false},
      {"https://example.org/caf\xc3\xa9", false},
      {"", false},
      {"https://example.org/" + std::string(2048, 'a'), false},
      {"https://e.org/" + std::string(2048 - 14, 'a'), true},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(Device::OpenURL(c.address), c.opens) << c.address;
    if (c.opens) expected.push_back(c.address);
  }
  // Opened addresses are recorded as given and in order, capitals included.
  EXPECT_EQ(Device::OpenedURLs(), expected);
  // Each refusal logs one warning: 17 addresses of which 5 open leave 12.
  EXPECT_EQ(log.Count(LogLevel::Warning, "refused"), static_cast<int>(std::size(cases) - expected.size()));
  EXPECT_TRUE(log.Contains("open http://example.org/"));

  std::vector<std::string> handed;
  // The handler gets only addresses that passed the check, and its return value becomes the
  // caller's result. Here it always declines, so both calls below return false, but only the web
  // address reaches it.
  Device::SetOpenURLHandler([&](const std::string& a) {
    handed.push_back(a);
    return false;
  });
  EXPECT_FALSE(Application::OpenURL("https://example.org/x")) << "the system's refusal is the answer";
  EXPECT_FALSE(Application::OpenURL("file:///x"));
  // The handler refers to a local list, so it must be removed before the test ends.
  Device::SetOpenURLHandler(nullptr);
  EXPECT_EQ(handed, std::vector<std::string>{"https://example.org/x"});
  EXPECT_EQ(Application::identifier(), build::kPackageId);
  Device::ClearOpenedURLs();
}

TEST_F(DeviceTest, UniqueIdentifierIsAVersion4GuidKeptAcrossRunsWithoutTouchingTheSeededRandom) {
  Random::InitState(77);
  const uint32_t expected = Random::NextUInt();
  // Same seed again: if making the identifier drew from this generator, the next number would no
  // longer be the first of the sequence.
  Random::InitState(77);
  std::string id = SystemInfo::deviceUniqueIdentifier();
  EXPECT_EQ(Random::NextUInt(), expected);
  ASSERT_EQ(id.size(), 36u);
  // In the 36-character form, index 14 holds the version digit and index 19 the variant, which is
  // one of 8, 9, a or b.
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[i], '-');
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
  Restart();
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id) << "kept in the store across runs";
  // A stored value that isn't a GUID is replaced by a new one rather than returned.
  engine->store().SetString(SystemInfo::kDeviceIdKey, "not-a-guid");
  std::string fresh = SystemInfo::deviceUniqueIdentifier();
  EXPECT_NE(fresh, id);
  EXPECT_EQ(fresh.size(), 36u);
}
