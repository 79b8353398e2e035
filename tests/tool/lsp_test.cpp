// dfwconfig lsp through a small client of the suite's own: the real server
// and component as a child process, fed a prepared stream of messages, its
// output taken apart again. Where timing matters the stream is built so
// that the order of events does not depend on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/lsp_documents.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Json = nlohmann::json;

std::string framed(const Json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Json request(int id, const std::string& method, Json params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

Json notification(const std::string& method, Json params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

Json initializeRequest(Json initializationOptions = nullptr) {
  return request(1, "initialize",
                 {{"processId", nullptr},
                  {"rootUri", nullptr},
                  {"capabilities", Json::object()},
                  {"initializationOptions", std::move(initializationOptions)}});
}

// A file URI of `path`, as editors write them.
std::string uriOf(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return (path.front() == '/' ? "file://" : "file:///") + path;
}

Json didOpen(const std::string& uri, const std::string& text, int version = 1) {
  return notification(
      "textDocument/didOpen",
      {{"textDocument",
        {{"uri", uri}, {"languageId", "xml"}, {"version", version}, {"text", text}}}});
}

Json range(int line, int character, int endLine, int endCharacter) {
  return {{"start", {{"line", line}, {"character", character}}},
          {"end", {{"line", endLine}, {"character", endCharacter}}}};
}

// `text` as the whole of `uri` in its `version`.
Json didChange(const std::string& uri, int version, const std::string& text) {
  return notification("textDocument/didChange",
                      {{"textDocument", {{"uri", uri}, {"version", version}}},
                       {"contentChanges", {{{"text", text}}}}});
}

// A request for the code actions of `uri` within `where`, with no
// diagnostics in its context.
Json codeActionRequest(int id, const std::string& uri, Json where) {
  return request(id, "textDocument/codeAction",
                 {{"textDocument", {{"uri", uri}}},
                  {"range", std::move(where)},
                  {"context", {{"diagnostics", Json::array()}}}});
}

// What one session wrote.
struct Session {
  ProcessResult process;
  std::vector<Json> messages;

  // The response to request `id`; null when there is none.
  Json response(int id) const {
    for (const Json& m : messages) {
      if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
    }
    return nullptr;
  }
  std::vector<Json> published(const std::string& uri) const {
    std::vector<Json> found;
    for (const Json& m : messages) {
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri) {
        found.push_back(m["params"]);
      }
    }
    return found;
  }
};

// The messages of the server's standard output; a test fails on anything
// else there. Line ends may come as "\n" (the suite's child processes
// report them so on every system); no body holds one.
std::vector<Json> messagesOf(const std::string& out) {
  std::vector<Json> messages;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t header = out.find("Content-Length: ", at);
    EXPECT_EQ(header, at) << "not a message header at " << at << ": " << out.substr(at, 80);
    if (header != at) break;
    std::size_t end = out.find("\n\n", at);
    std::size_t bodyStart = end + 2;
    if (const std::size_t crlf = out.find("\r\n\r\n", at);
        crlf != std::string::npos && crlf < end) {
      end = crlf;
      bodyStart = crlf + 4;
    }
    const std::size_t length = std::stoul(out.substr(at + 16, end - at - 16));
    messages.push_back(Json::parse(out.substr(bodyStart, length)));
    at = bodyStart + length;
  }
  return messages;
}

std::string streamOf(const std::vector<Json>& messages) {
  std::string input;
  for (const Json& message : messages) input += framed(message);
  return input;
}

Session serveRaw(const std::string& input, ProcessOptions options = {},
                 const std::vector<std::string>& args = {"lsp"}) {
  options.input = input;
  options.timeoutSeconds = 120;
  Session session{runTool(args, options), {}};
  session.messages = messagesOf(session.process.out);
  return session;
}

Session serve(const std::vector<Json>& messages, ProcessOptions options = {}) {
  return serveRaw(streamOf(messages), std::move(options));
}

// A complete session around `middle`: initialize, the messages, shutdown
// (id 99) and exit.
std::vector<Json> sessionOf(std::vector<Json> middle, Json initializationOptions = nullptr) {
  std::vector<Json> messages{initializeRequest(std::move(initializationOptions)),
                             notification("initialized")};
  messages.insert(messages.end(), middle.begin(), middle.end());
  messages.push_back(request(99, "shutdown"));
  messages.push_back(notification("exit"));
  return messages;
}

// What the private host of the DSC cases resolves.
constexpr const char* kDscHosts =
    "127.0.0.1 localhost\n"
    "192.0.2.10 v4host\n";

TEST(LspLifecycleTest, ExitStatusAndErrorsFollowTheProtocol) {
  static const struct {
    const char* name;
    std::vector<Json> messages;
    int exitCode;
  } cases[] = {
      {"shutdown, then exit",
       {initializeRequest(), request(2, "shutdown"), notification("exit")},
       0},
      {"exit without shutdown", {initializeRequest(), notification("exit")}, 1},
      {"the input ends without shutdown", {initializeRequest()}, 1},
      {"the input ends after shutdown", {initializeRequest(), request(2, "shutdown")}, 0},
      {"nothing at all", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session s = serve(c.messages);
    EXPECT_EQ(s.process.exitCode, c.exitCode) << describe(s.process);
  }
}

// A client that has gone (its end of the server's output closed) ends the
// session with a message, not a signal or a hang.
TEST(LspLifecycleTest, AClientThatDiesEndsTheSession) {
  ProcessOptions options;
  options.output = ProcessOptions::Output::kBrokenPipe;
  TempDir dir;
  const Session s = serve(sessionOf({didOpen(uriOf(dir.file("RSM.xml")), kRsmWithTypo)}), options);
  EXPECT_EQ(s.process.exitCode, 1) << describe(s.process);
  EXPECT_THAT(s.process.err, HasSubstr("cannot write to standard output"));
}

TEST(LspLifecycleTest, AnnouncesWhatItServes) {
  const Session s = serve(sessionOf({}));
  const Json capabilities = s.response(1)["result"]["capabilities"];
  EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
  EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
  EXPECT_EQ(capabilities["codeActionProvider"]["codeActionKinds"], Json::array({"quickfix"}));
  EXPECT_EQ(capabilities["hoverProvider"], true);
  EXPECT_EQ(capabilities["completionProvider"]["triggerCharacters"], Json::array({"<"}));
  EXPECT_EQ(s.response(1)["result"]["serverInfo"]["name"], "dfwconfig");
  EXPECT_EQ(s.response(99)["result"], nullptr);

  // UTF-8 positions when the client counts in them too.
  Json init = initializeRequest();
  init["params"]["capabilities"] = {{"general", {{"positionEncodings", {"utf-16", "utf-8"}}}}};
  const Session utf8 = serve({init, request(2, "shutdown"), notification("exit")});
  EXPECT_EQ(utf8.response(1)["result"]["capabilities"]["positionEncoding"], "utf-8");
}

// Each bad message gets its JSON-RPC error, and the session goes on.
TEST(LspProtocolTest, BadMessagesGetTheirErrors) {
  const std::string openUri = uriOf(TempDir().file("RSM.xml"));
  // Ids nested deeper than any recursion over them could go.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const auto rawFramed = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const struct {
    const char* name;
    std::string message;  // as framed on the wire
    Json id;              // of the error response
    int code;
  } cases[] = {
      {"not JSON", "Content-Length: 7\r\n\r\n{\"id\":1", nullptr, -32700},
      {"not an object", framed(Json::array({1, 2})), nullptr, -32600},
      {"no jsonrpc member", framed({{"id", 5}, {"method", "shutdown"}}), 5, -32600},
      {"an id that is an object", framed({{"jsonrpc", "2.0"}, {"id", {{"a", 1}}}, {"method", "x"}}),
       nullptr, -32600},
      {"deeply nested ids, cancelled and requested",
       rawFramed(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" + deep + "}}") +
           rawFramed(R"({"jsonrpc":"2.0","method":"x","id":)" + deep + "}"),
       nullptr, -32600},
      {"an unknown method", framed(request(6, "textDocument/unknown")), 6, -32601},
      {"params of the wrong type",
       framed(request(7, "textDocument/codeAction", {{"textDocument", {{"uri", 3}}}})), 7, -32602},
      {"a document that is not open",
       framed(codeActionRequest(8, "file:///nowhere/RSM.xml", range(0, 0, 0, 0))), 8, -32602},
      {"a second initialize", framed(initializeRequest()), 1, -32600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session s = serveRaw(streamOf({initializeRequest()}) + c.message +
                               streamOf({request(99, "shutdown"), notification("exit")}));
    EXPECT_EQ(s.process.exitCode, 0) << describe(s.process);
    bool found = false;
    for (const Json& m : s.messages) {
      if (m.contains("error") && m["id"] == c.id && m["error"]["code"] == c.code) found = true;
    }
    EXPECT_TRUE(found) << Json(s.messages).dump(1);
    EXPECT_EQ(s.response(99)["result"], nullptr) << "the session ended early";
  }
}

TEST(LspProtocolTest, RequestsOutsideTheSessionAreRefused) {
  const Session s = serve({request(2, "shutdown"), initializeRequest(), request(3, "shutdown"),
                           request(4, "shutdown"), notification("exit")});
  EXPECT_EQ(s.response(2)["error"]["code"], -32002);
  EXPECT_EQ(s.response(3)["result"], nullptr);
  EXPECT_EQ(s.response(4)["error"]["code"], -32600);
  EXPECT_EQ(s.process.exitCode, 0);
}

// A header that cannot be trusted ends the session: there is no telling
// where the next message starts.
TEST(LspProtocolTest, BrokenFramingEndsTheSessionCleanly) {
  static const struct {
    const char* name;
    std::string input;
    const char* logged;
  } cases[] = {
      {"no Content-Length", "Content-Type: x\r\n\r\n{}", "without Content-Length"},
      {"a length that is no number", "Content-Length: ten\r\n\r\n{}", "not a number"},
      {"a length beyond the limit", "Content-Length: 99999999999999\r\n\r\n",
       "more than the limit"},
      {"the input ends inside a body", "Content-Length: 50\r\n\r\n{\"jsonrpc\"",
       "inside a message body"},
      {"a header line without a colon", "garbage\r\n\r\n", "without \":\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session s = serveRaw(streamOf({initializeRequest()}) + c.input);
    EXPECT_EQ(s.process.exitCode, 1) << describe(s.process);
    EXPECT_THAT(s.process.err, HasSubstr(c.logged));
    EXPECT_FALSE(s.response(1).is_null());
  }
}

// The diagnostics of a buffer are what the tool prints for the same text,
// at the ranges the client counts.
TEST(LspDiagnosticsTest, AreTheToolsFindingsForTheBuffersText) {
  TempDir dir;
  const std::string path = dir.write("RSM.xml", kRsmWithTypo);
  const ProcessResult tool = runTool({"--json", "rsm", path});
  const Json expected = Json::parse(tool.out)["diagnostics"];
  ASSERT_FALSE(expected.empty()) << describe(tool);

  // The file on disk is another text: the buffer's is read.
  dir.write("RSM.xml", "<configuration/>\n");
  const std::string uri = uriOf(path);
  const Session s = serve(sessionOf({didOpen(uri, kRsmWithTypo)}));
  const std::vector<Json> published = s.published(uri);
  ASSERT_EQ(published.size(), 1u) << Json(s.messages).dump(1) << s.process.err;
  const Json& diagnostics = published[0]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), expected.size()) << diagnostics.dump(1);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(diagnostics[i]["code"], expected[i]["code"]);
    EXPECT_EQ(diagnostics[i]["message"], expected[i]["message"]);
    EXPECT_EQ(diagnostics[i]["severity"], expected[i]["severity"] == "error" ? 1 : 2);
    EXPECT_EQ(diagnostics[i]["source"], "dfwconfig");
    EXPECT_EQ(diagnostics[i]["range"]["start"]["line"], expected[i]["line"].get<int>() - 1);
  }
  // "<servcies" of the start tag.
  EXPECT_EQ(diagnostics[0]["range"], range(3, 6, 3, 15));
  EXPECT_EQ(published[0]["version"], 1);
  // No copy of the buffer names a diagnostic.
  EXPECT_THAT(s.process.out, Not(HasSubstr("dfwconfig-copy")));
  EXPECT_THAT(s.process.out, Not(HasSubstr("/proc/self")));
}

// A client that takes related information learns the other place a
// diagnostic names, ranged as a diagnostic there would be; others get the
// diagnostic alone.
TEST(LspDiagnosticsTest, RelatedInformationForClientsThatTakeIt) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("RSM.xml"));
  const std::string text =
      "<configuration>\n"
      "  <RSM>\n"
      "    <local><services>A</services></local>\n"
      "    <remote><!-- é𝄞 --><services>A</services></remote>\n"
      "  </RSM>\n"
      "</configuration>\n";
  std::vector<Json> messages = sessionOf({didOpen(uri, text)});
  messages[0]["params"]["capabilities"] = {
      {"textDocument", {{"publishDiagnostics", {{"relatedInformation", true}}}}}};
  const Session s = serve(messages);
  const std::vector<Json> published = s.published(uri);
  ASSERT_EQ(published.size(), 1u) << Json(s.messages).dump(1) << s.process.err;
  const Json& diagnostics = published[0]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump(1);
  EXPECT_EQ(diagnostics[0]["code"], "duplicate-service");
  EXPECT_EQ(diagnostics[0]["range"], range(2, 11, 2, 20));
  // "<services" after é𝄞, in UTF-16 units.
  const Json expected = {{{"location", {{"uri", uri}, {"range", range(3, 24, 3, 33)}}},
                          {"message", "named again here"}}};
  EXPECT_EQ(diagnostics[0]["relatedInformation"], expected) << diagnostics.dump(1);

  const Session plain = serve(sessionOf({didOpen(uri, text)}));
  const std::vector<Json> publishedPlain = plain.published(uri);
  ASSERT_EQ(publishedPlain.size(), 1u) << plain.process.err;
  const Json& alone = publishedPlain[0]["diagnostics"];
  ASSERT_EQ(alone.size(), 1u) << alone.dump(1);
  EXPECT_FALSE(alone[0].contains("relatedInformation")) << alone.dump(1);
}

// Incremental changes land where the client counts them (UTF-16 code
// units: "𝄞" takes two), and the last change's diagnostics are the last
// published.
TEST(LspDiagnosticsTest, IncrementalChangesCountUtf16Units) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("RSM.xml"));
  const std::string text =
      "<configuration>\n"
      "  <RSM><local><!-- é𝄞 --><servcies>A</servcies></local></RSM>\n"
      "</configuration>\n";
  // "servcies" at UTF-16 characters 27 and 39 of line 1; a client that
  // counted characters would say 26 and 38.
  const auto change = [&](int version, int from, int to, const std::string& newText) {
    return notification(
        "textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", version}}},
         {"contentChanges", {{{"range", range(1, from, 1, to)}, {"text", newText}}}}});
  };
  const Session s = serve(sessionOf(
      {didOpen(uri, text), change(2, 39, 47, "services"), change(3, 27, 35, "services")}));
  const std::vector<Json> published = s.published(uri);
  ASSERT_FALSE(published.empty()) << s.process.err;
  EXPECT_EQ(published.back()["version"], 3);
  EXPECT_THAT(published.back()["diagnostics"], IsEmpty()) << published.back().dump(1);

  // The same changes counted in characters leave broken names.
  const Session shortOne = serve(sessionOf(
      {didOpen(uri, text), change(2, 38, 46, "services"), change(3, 26, 34, "services")}));
  ASSERT_FALSE(shortOne.published(uri).empty());
  EXPECT_THAT(shortOne.published(uri).back()["diagnostics"], Not(IsEmpty()));
}

TEST(LspDiagnosticsTest, FullChangesAndCloseReplaceThem) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("RSM.xml"));
  const Session s =
      serve(sessionOf({didOpen(uri, "<configuration/>\n"), didChange(uri, 2, kRsmWithTypo),
                       codeActionRequest(5, uri, range(3, 0, 3, 10)),
                       notification("textDocument/didClose", {{"textDocument", {{"uri", uri}}}})}));
  const std::vector<Json> published = s.published(uri);
  ASSERT_GE(published.size(), 2u) << Json(s.messages).dump(1);
  // The code action waited for the check of version 2.
  const Json& checked = published[published.size() - 2];
  EXPECT_EQ(checked["version"], 2);
  EXPECT_EQ(checked["diagnostics"][0]["code"], "unknown-name");
  // Its quick fix: the correction's edits, start and end tag, for this
  // document.
  const Json actions = s.response(5)["result"];
  ASSERT_EQ(actions.size(), 1u) << actions.dump(1);
  EXPECT_EQ(actions[0]["kind"], "quickfix");
  EXPECT_EQ(actions[0]["diagnostics"][0]["code"], "unknown-name");
  const Json edits = actions[0]["edit"]["changes"][uri];
  ASSERT_EQ(edits.size(), 2u) << actions.dump(1);
  EXPECT_EQ(edits[0], Json({{"range", range(3, 7, 3, 15)}, {"newText", "services"}}));
  EXPECT_EQ(edits[1], Json({{"range", range(3, 32, 3, 40)}, {"newText", "services"}}));
  // Closing clears them.
  EXPECT_THAT(published.back()["diagnostics"], IsEmpty());
}

TEST(LspDiagnosticsTest, DocumentsAreCheckedByTheirFileNames) {
  TempDir dir;
  const std::string bad = "<configuration><a>1</a><a type=\"int\">2</a></configuration>\n";
  static const struct {
    const char* name;
    const char* file;
    Json settings;
    bool checked;
  } cases[] = {
      {"NCC.xml", "NCC.xml", nullptr, true},
      {"SDC.xml", "SDC.xml", nullptr, true},
      {"another XML file", "other.xml", nullptr, false},
      {"a pattern of the settings", "site.ncc.xml", {{"files", {{"ncc", {"*.ncc.xml"}}}}}, true},
      {"a pattern wrapped as the client's section",
       "site.rsm",
       {{"dfwconfig", {{"files", {{"rsm", {"*.rsm"}}}}}}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uri = uriOf(dir.file(c.file));
    const Session s = serve(sessionOf({didOpen(uri, bad)}, c.settings));
    EXPECT_EQ(s.published(uri).size(), c.checked ? 1u : 0u) << Json(s.messages).dump(1);
    if (c.checked && !s.published(uri).empty()) {
      EXPECT_EQ(s.published(uri)[0]["diagnostics"][0]["severity"], 1);
    }
  }
}

TEST(LspDiagnosticsTest, SettingsChangedLaterApplyToOpenDocuments) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("site.ncc.xml"));
  const Session s = serve(sessionOf(
      {didOpen(uri, "<configuration><x>1</x><x type=\"int\">2</x></configuration>\n"),
       notification("workspace/didChangeConfiguration",
                    {{"settings", {{"dfwconfig", {{"files", {{"ncc", {"*.ncc.xml"}}}}}}}}}),
       notification("workspace/didChangeConfiguration", {{"settings", {{"files", 3}}}})}));
  EXPECT_EQ(s.published(uri).size(), 1u) << Json(s.messages).dump(1);
  // Settings of the wrong shape are refused, with a message the user sees.
  EXPECT_THAT(s.process.err, HasSubstr("files is not an object"));
  bool shown = false;
  for (const Json& m : s.messages) shown = shown || m.value("method", "") == "window/showMessage";
  EXPECT_TRUE(shown);
}

std::vector<std::string> codesOf(const Json& published) {
  std::vector<std::string> codes;
  for (const Json& d : published["diagnostics"]) codes.push_back(d["code"]);
  return codes;
}

// The workspace's NCC file decides which node classes RSM files may name,
// as check DIR does: the one beside the RSM file, open or on disk, or the
// one the settings name; a change to it checks the RSM files again.
TEST(LspDiagnosticsTest, TheWorkspacesNccFileDecidesTheNodeClasses) {
  TempDir dir;
  const std::string rsm = dir.write("conf/RSM.xml", kRsmNamingBignode);
  const std::string ncc = dir.write("conf/NCC.xml", nccDefining("smallnode"));
  const ProcessResult tool = runTool({"--json", "check", dir.file("conf")});
  std::string expected;
  for (const Json& document : Json::parse(tool.out)) {
    for (const Json& d : document["diagnostics"]) {
      if (d["code"] == "unknown-node-class") expected = d["message"];
    }
  }
  ASSERT_FALSE(expected.empty()) << describe(tool);

  const std::string rsmUri = uriOf(rsm);
  const std::string nccUri = uriOf(ncc);
  // The file on disk, then the open buffer, which gains the node class.
  const Session s = serve(sessionOf({didOpen(rsmUri, kRsmNamingBignode)}));
  const std::vector<Json> fromDisk = s.published(rsmUri);
  ASSERT_EQ(fromDisk.size(), 1u) << Json(s.messages).dump(1);
  const Json& onDisk = fromDisk[0]["diagnostics"];
  ASSERT_EQ(onDisk.size(), 1u) << onDisk.dump(1);
  EXPECT_EQ(onDisk[0]["code"], "unknown-node-class");
  // The same text; the tool and the URI may spell the path's separators
  // differently (Windows).
  const auto slashed = [](std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
  };
  EXPECT_EQ(slashed(onDisk[0]["message"]), slashed(expected));
  EXPECT_EQ(onDisk[0]["range"]["start"]["line"], 5);

  const Session edited = serve(
      sessionOf({didOpen(rsmUri, kRsmNamingBignode), didOpen(nccUri, nccDefining("smallnode")),
                 didChange(nccUri, 2, nccDefining("bignode"))}));
  const std::vector<Json> published = edited.published(rsmUri);
  ASSERT_FALSE(published.empty()) << Json(edited.messages).dump(1);
  EXPECT_THAT(published.back()["diagnostics"], IsEmpty()) << published.back().dump(1);

  // An NCC file named by the settings instead of the one beside.
  const std::string other = dir.write("site/classes.xml", nccDefining("bignode"));
  const Session named =
      serve(sessionOf({didOpen(rsmUri, kRsmNamingBignode)}, {{"nccFile", other}}));
  ASSERT_EQ(named.published(rsmUri).size(), 1u);
  EXPECT_THAT(named.published(rsmUri)[0]["diagnostics"], IsEmpty());

  // Without an NCC file there is nothing to check against.
  std::filesystem::remove(ncc);
  const Session none = serve(sessionOf({didOpen(rsmUri, kRsmNamingBignode)}));
  ASSERT_EQ(none.published(rsmUri).size(), 1u);
  EXPECT_THAT(codesOf(none.published(rsmUri)[0]), IsEmpty());
}

// kRsmNamingBignode with a misspelt name and a tag being typed.
std::string rsmToExplain() {
  std::string text = kRsmNamingBignode;
  const std::string end = "    </remote>\n";
  text.replace(text.find(end), end.size(), "      <servcies>X</servcies>\n" + end + "    <\n");
  return text;
}

Json at(int id, const std::string& method, const std::string& uri, int line, int character) {
  return request(
      id, method,
      {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}});
}

// A hover request and the parts of what it should say.
struct HoverCase {
  int line;
  int character;
  std::vector<std::string> says;  // empty: no hover
};

// Requests `firstId` on: the hovers of `hovers` in `uri`.
void requestHovers(std::vector<Json>& messages, int firstId, const std::string& uri,
                   const std::vector<HoverCase>& hovers) {
  int id = firstId;
  for (const HoverCase& h : hovers) {
    messages.push_back(at(id++, "textDocument/hover", uri, h.line, h.character));
  }
}

// Checks the hovers of requests `firstId` on against `hovers`: each says
// all of its parts, or there is none where it lists none.
void expectHovers(const Session& s, int firstId, const std::vector<HoverCase>& hovers) {
  int id = firstId;
  for (const HoverCase& h : hovers) {
    SCOPED_TRACE("hover at " + std::to_string(h.line) + ":" + std::to_string(h.character));
    const Json result = s.response(id++)["result"];
    if (h.says.empty()) {
      EXPECT_TRUE(result.is_null()) << result.dump(1);
      continue;
    }
    ASSERT_TRUE(result.is_object()) << Json(s.messages).dump(1);
    EXPECT_EQ(result["contents"]["kind"], "markdown");
    for (const std::string& part : h.says) {
      EXPECT_THAT(result["contents"]["value"].get<std::string>(), HasSubstr(part));
    }
    EXPECT_EQ(result["range"]["start"]["line"], h.line);
  }
}

std::vector<std::string> labelsOf(const Json& completed) {
  std::vector<std::string> labels;
  for (const Json& item : completed) labels.push_back(item["label"]);
  return labels;
}

// Hover says what the RSM reader does with a name where it stands, from the
// reader's rules; completion offers the names it knows at the cursor.
TEST(LspFeaturesTest, HoverAndCompletionFollowTheReadersRules) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("RSM.xml"));
  const std::string ncc = uriOf(dir.file("NCC.xml"));
  const std::vector<HoverCase> hovers = {
      {6,
       12,
       {"Services: each value is a service of execution type `remote`, family `storage`",
        "RSM.TYPE.families.FAMILY.services"}},
      {6, 43, {"Services: each value is a service"}},  // its end tag
      {4, 10, {"Family `storage` of execution type `remote`"}},
      {2, 6, {"Execution type `remote`"}},
      {5, 13, {"The node class of family `storage`"}},
      {9, 9, {"`servcies`: the reader does nothing with this name here", "`services`"}},
      {6, 30, {}},  // a value
      {0, 3, {}},   // the document element
  };
  std::vector<Json> messages{didOpen(uri, rsmToExplain()), didOpen(ncc, nccDefining("big"))};
  requestHovers(messages, 10, uri, hovers);
  messages.push_back(at(40, "textDocument/completion", uri, 11, 5));
  messages.push_back(at(41, "textDocument/completion", uri, 6, 30));
  messages.push_back(at(42, "textDocument/completion", ncc, 2, 5));
  const Session s = serve(sessionOf(messages));

  expectHovers(s, 10, hovers);
  const std::vector<std::string> labels = labelsOf(s.response(40)["result"]);
  // In RSM: the execution types.
  EXPECT_THAT(labels, ::testing::IsSupersetOf({"local", "localunique", "remote", "client"}));
  EXPECT_THAT(labels, Not(::testing::Contains("services")));
  EXPECT_THAT(s.response(41)["result"], IsEmpty());
  EXPECT_THAT(s.response(42)["result"], IsEmpty());
}

constexpr const char* kNccToExplain =
    "<configuration>\n"
    "  <node_classes>\n"
    "    <bignode>\n"
    "      <max_processes type=\"int\">8</max_processes>\n"
    "      <description>  Big iron  </description>\n"
    "      <comment>x</comment>\n"
    "    </bignode>\n"
    "    <edge>\n"
    "      <comment>y</comment>\n"
    "    </edge>\n"
    "    <__system_nc__>\n"
    "      <max_processes type=\"int\">3</max_processes>\n"
    "    </__system_nc__>\n"
    "    <__default_nc__>\n"
    "      <max_processes type=\"int\">16</max_processes>\n"
    "    </__default_nc__>\n"
    "  </node_classes>\n"
    "  <limit>5</limit>\n"
    "</configuration>\n";

// Hover in NCC files says what the last read of the buffer made of a node
// class; completion offers the attributes the reader looks at.
TEST(LspFeaturesTest, NccHoverShowsTheReadsNodeClasses) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("NCC.xml"));
  const std::string sdc = uriOf(dir.file("SDC.xml"));
  const std::vector<HoverCase> hovers = {
      {2, 6, {"Node class `bignode`", "process limit: 8\n", "description: \"Big iron\""}},
      {6, 7, {"Node class `bignode`", "process limit: 8\n"}},  // its end tag
      {3, 9, {"The process limit of node class `bignode`", "without it 64", "limit: 8\n"}},
      {4, 9, {"The description of node class `bignode`", "\"Big iron\""}},
      {5, 8, {"`comment` is no attribute", "creates node class `bignode` with the defaults"}},
      {7,
       6,
       {"Node class `edge`", "process limit: 64 (the default)", "description: \"This is a ",
        "(the default, as this host makes it)"}},
      {10, 8, {"`__system_nc__` is built in", "ignores the entries below"}},
      {11, 9, {"`__system_nc__` is built in", "ignores this entry"}},
      {1, 5, {"does not examine it", "`max_processes`, `description`"}},
      // A node class of a built-in one's name: a record of the file's own.
      {13, 6, {"process limit: 16", "(the default, as this host makes it)"}},
      {17, 4, {"names no node class", "ignores it"}},
      {3, 32, {}},  // a value
  };
  std::vector<Json> messages{didOpen(uri, kNccToExplain),
                             didOpen(sdc, configuration("  <root>/opt</root>\n"))};
  requestHovers(messages, 10, uri, hovers);
  messages.push_back(at(40, "textDocument/completion", uri, 3, 8));
  messages.push_back(at(41, "textDocument/completion", uri, 1, 4));
  messages.push_back(at(42, "textDocument/completion", uri, 2, 6));
  messages.push_back(at(43, "textDocument/completion", uri, 11, 8));
  messages.push_back(at(44, "textDocument/completion", sdc, 2, 4));
  messages.push_back(at(45, "textDocument/hover", sdc, 2, 4));
  const Session s = serve(sessionOf(messages));

  expectHovers(s, 10, hovers);
  EXPECT_EQ(labelsOf(s.response(40)["result"]),
            (std::vector<std::string>{"max_processes", "description"}));
  EXPECT_EQ(labelsOf(s.response(41)["result"]), std::vector<std::string>{"node_classes"});
  // A node class's own name, and the attributes of one the reader ignores.
  EXPECT_THAT(s.response(42)["result"], IsEmpty());
  EXPECT_THAT(s.response(43)["result"], IsEmpty());
  // The SDC reader takes every variable's name as it comes.
  EXPECT_THAT(s.response(44)["result"], IsEmpty());
  EXPECT_TRUE(s.response(45)["result"].is_null());
}

constexpr const char* kDscToExplain =
    "<configuration>\n"
    "  <sd_servers>\n"
    "    <local>127.0.0.1!7001,127.0.0.1!7002</local>\n"
    "    <named>v4host!7101,v4host!7102</named>\n"
    "    <local>10.1.2.3!7011,10.1.2.4!7012</local>\n"
    "  </sd_servers>\n"
    "  <entry name=\"bad\">nohost!1,nohost!2</entry>\n"
    "  <after>127.0.0.1!7301,127.0.0.1!7302</after>\n"
    "</configuration>\n";

// Hover on an SD server shows the addresses the last read resolved for
// that value, in a host of the test's own (its names resolve from its own
// hosts file only).
TEST(LspFeaturesTest, DscHoverShowsTheResolvedAddresses) {
  std::string reason;
  if (!privateHostsUsable(reason)) GTEST_SKIP() << "no private host can be made here: " << reason;
  TempDir dir;
  const std::string uri = uriOf(dir.file("DSC.xml"));
  // The entries' values in the order the reader walks them: the second
  // "local" comes before "named".
  const std::vector<HoverCase> read = {
      {2,
       6,
       {"SD server of entry `sd_servers.local`",
        "`127.0.0.1` port 7001 and `127.0.0.1` "
        "port 7002, IPv4."}},
      {4, 6, {"`10.1.2.3` port 7011 and `10.1.2.4` port 7012, IPv4."}},
      {4, 42, {"`10.1.2.3` port 7011"}},  // its end tag
      {3, 6, {"`192.0.2.10` port 7101", "from the name `v4host`"}},
      {6, 5, {"entry `bad`", "No addresses: the last read stopped"}},
      {7, 5, {"No addresses"}},
      {1, 5, {}},  // a group
  };
  std::vector<Json> messages{didOpen(uri, kDscToExplain)};
  requestHovers(messages, 10, uri, read);
  messages.push_back(at(30, "textDocument/completion", uri, 2, 6));
  messages.push_back(didChange(uri, 2, kDscToExplain));
  messages.push_back(at(31, "textDocument/hover", uri, 2, 6));
  messages.push_back(notification("workspace/didChangeConfiguration",
                                  {{"settings", {{"resolveHostNames", false}}}}));
  messages.push_back(at(32, "textDocument/hover", uri, 2, 6));
  ProcessOptions options;
  options.input = streamOf(sessionOf(messages));
  options.timeoutSeconds = 120;
  const ProcessResult run = runToolAsPrivateHost({"lsp"}, {"v4host", kDscHosts}, options);
  const Session s{run, messagesOf(run.out)};

  expectHovers(s, 10, read);
  EXPECT_THAT(s.response(30)["result"], IsEmpty());
  EXPECT_THAT(s.response(31)["result"]["contents"]["value"].get<std::string>(),
              HasSubstr("Not read since the last change"));
  EXPECT_THAT(s.response(32)["result"]["contents"]["value"].get<std::string>(),
              HasSubstr("host names are not resolved (resolveHostNames is false)"));
}

// A document keeps its first diagnostics only (1000, or --max-diagnostics),
// so that a file repeating one mistake costs no gigabytes.
TEST(LspDiagnosticsTest, ADocumentKeepsItsFirstDiagnostics) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("RSM.xml"));
  std::string text = "<configuration><RSM><local>\n";
  for (int i = 0; i < 1005; ++i)
    text += "<x" + std::to_string(i) + ">A</x" + std::to_string(i) + ">\n";
  text += "</local></RSM></configuration>\n";
  static const struct {
    std::vector<std::string> args;
    std::size_t kept;
  } cases[] = {{{"lsp"}, 1000},
               {{"--max-diagnostics", "3", "lsp"}, 3},
               {{"lsp", "--max-diagnostics=0"}, 1005}};
  for (const auto& c : cases) {
    const Session s = serveRaw(streamOf(sessionOf({didOpen(uri, text)})), {}, c.args);
    const std::vector<Json> published = s.published(uri);
    ASSERT_EQ(published.size(), 1u) << describe(s.process);
    const Json& diagnostics = published[0]["diagnostics"];
    EXPECT_EQ(diagnostics.size(), c.kept);
    // The first in the file.
    EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 1);
    EXPECT_EQ(diagnostics[c.kept - 1]["range"]["start"]["line"], static_cast<int>(c.kept));
  }
}

// Trace lines of the component go to standard error: standard output holds
// the protocol alone.
TEST(LspDiagnosticsTest, TheComponentsOutputStaysOffTheProtocol) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("RSM.xml"));
  ProcessOptions options;
  options.environment["DEBUG_REMOTEBRIDGE"] = "rr:Nf:Np";
  options.environment["TMPDIR"] = dir.makeDir("tmp");
  const Session s = serve(sessionOf({didOpen(uri, kRsmWithTypo)}), options);
  EXPECT_EQ(s.process.exitCode, 0) << describe(s.process);
  EXPECT_EQ(s.published(uri).size(), 1u);
  EXPECT_THAT(s.process.err, HasSubstr("RSM.local.servcies=QSK.Util.Timer"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << "a copy was left behind";
}

// A request waiting for a check ends when the client cancels it.
TEST(LspProtocolTest, CancelledRequestsAnswerRequestCancelled) {
  TempDir dir;
  const std::string uri = uriOf(dir.file("RSM.xml"));
  const Session s = serve(sessionOf(
      {didOpen(uri, kRsmWithTypo), didChange(uri, 2, kRsmWithTypo),
       codeActionRequest(5, uri, range(3, 0, 3, 10)), notification("$/cancelRequest", {{"id", 5}}),
       // Cancelling what is answered, or was never asked, changes nothing.
       notification("$/cancelRequest", {{"id", 1}}), notification("$/cancelRequest", {{"id", 77}})},
      // The change's check waits long enough for the cancellation to come.
      {{"debounceMilliseconds", 30000}}));
  EXPECT_EQ(s.response(5)["error"]["code"], -32800) << Json(s.messages).dump(1);
  EXPECT_EQ(s.process.exitCode, 0);
}

}  // namespace
}  // namespace QSK::Testing
