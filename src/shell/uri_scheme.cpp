#include "uri_scheme.hpp"

#include "barsmith/host_protocol.hpp"
#include "glib_ptr.hpp"
#include "main_thread.hpp"

#include <atomic>
#include <charconv>
#include <exception>
#include <memory>

namespace barsmith::shell {

namespace {

// The path of a call: "/" + the protocol's invoke path + the command.
constexpr std::string_view invoke_path = protocol::invoke_path;

void respond(WebKitURISchemeRequest* request, int status, char const* content_type, GBytes* bytes)
{
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Set here as well: the fetch API sees only these headers.
    soup_message_headers_append(headers, "Content-Type", content_type);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void respond_text(WebKitURISchemeRequest* request, int status, char const* content_type, std::string text)
{
    auto* owned = new std::string(std::move(text));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    respond(request, status, content_type, bytes);
}

// The body's length as announced by the request: Content-Length when the
// web view passes it on (it does not for custom schemes), else the length
// the bridge states. Only a hint for the first allocation; 0 when unknown.
size_t announced_length(WebKitURISchemeRequest* request)
{
    auto* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!headers)
        return 0;
    if (goffset length = soup_message_headers_get_content_length(headers); length > 0)
        return static_cast<size_t>(length);
    char const* stated = soup_message_headers_get_one(headers, protocol::length_header);
    if (!stated)
        return 0;
    size_t length = 0;
    std::string_view text(stated);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return length;
}

}

void UriSchemeHandler::handle(WebKitURISchemeRequest* request) noexcept
{
    try {
        std::string_view path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
        if (auto end = path.find_first_of("?#"); end != std::string_view::npos)
            path = path.substr(0, end);
        std::string_view method = webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request) : "GET";

        if (path.starts_with('/') && path.substr(1).starts_with(invoke_path)) {
            if (method != "POST")
                return respond_text(request, 405, "text/plain; charset=utf-8", "host commands are called with POST");
            return serve_invoke(request, path.substr(1 + invoke_path.size()));
        }
        if (method != "GET" && method != "HEAD")
            return respond_text(request, 405, "text/plain; charset=utf-8", "method not allowed");
        serve_asset(request, path);
    } catch (std::exception const& error) {
        respond_text(request, 500, "text/plain; charset=utf-8", std::string("internal error: ") + error.what());
    } catch (...) {
        respond_text(request, 500, "text/plain; charset=utf-8", "internal error");
    }
}

void UriSchemeHandler::serve_asset(WebKitURISchemeRequest* request, std::string_view path)
{
    auto asset = m_assets ? m_assets(path) : std::nullopt;
    if (!asset)
        return respond_text(request, 404, "text/plain; charset=utf-8", "not found");
    auto* owned = new Asset(std::move(*asset));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        owned->bytes.data(), owned->bytes.size(),
        [](gpointer data) { delete static_cast<Asset*>(data); }, owned);
    respond(request, 200, owned->content_type.c_str(), bytes);
}

void UriSchemeHandler::serve_invoke(WebKitURISchemeRequest* request, std::string_view command)
{
    InvokeCall call;
    call.command = command;
    auto* headers = webkit_uri_scheme_request_get_http_headers(request);
    // Only the bridge sets this header. A page of another origin cannot send
    // it without a CORS preflight, which this scheme never grants.
    char const* kind = headers ? soup_message_headers_get_one(headers, protocol::payload_header) : nullptr;
    if (!kind)
        return respond_text(request, 403, "text/plain; charset=utf-8", "not a bridge call");
    call.raw = std::string_view(kind) == "raw";
    if (char const* extra = soup_message_headers_get_one(headers, protocol::extra_header))
        call.headers = extra;
    auto stream = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    size_t announced = announced_length(request);
    // A small body (named arguments carry no length) is read at once, unless
    // a larger one is still being read: replies keep the order of the calls.
    constexpr size_t small_body = 256 * 1024;
    if (announced <= small_body && m_reader.idle())
        return finish_invoke(request, std::move(call), read_whole_stream(stream.get(), announced));
    // A large body is read on the reader's thread; the command runs and the
    // request is answered back here, on the main thread, once it is in.
    m_reader.read(stream.get(), announced,
        [this, held = GObjectPtr<WebKitURISchemeRequest>::retain(request), call = std::move(call)](Body body) mutable noexcept {
            finish_invoke(held.get(), std::move(call), std::move(body));
        });
}

void UriSchemeHandler::finish_invoke(WebKitURISchemeRequest* request, InvokeCall call, Body body) noexcept
{
    // Held until answered: a frame is answered once its sender is done with it.
    struct Pending {
        GObjectPtr<WebKitURISchemeRequest> request;
        std::atomic_flag answered;
    };
    std::shared_ptr<Pending> pending;
    try {
        if (!body)
            return respond_text(request, 400, "text/plain; charset=utf-8", body.error());
        call.body = std::move(*body);
        if (!m_invoke)
            return respond_text(request, 503, "text/plain; charset=utf-8", "the host is not ready");
        pending = std::make_shared<Pending>(GObjectPtr<WebKitURISchemeRequest>::retain(request));
        m_invoke(std::make_shared<const InvokeCall>(std::move(call)), [pending](InvokeResult result) {
            if (pending->answered.test_and_set())
                return;
            run_on_main_thread([pending, result = std::move(result)]() mutable {
                if (result.ok)
                    return respond_text(pending->request.get(), 200, "application/json", std::move(result.body));
                respond_text(pending->request.get(), 400, "text/plain; charset=utf-8", std::move(result.body));
            });
        });
        return;
    } catch (std::exception const& error) {
        if (!pending || !pending->answered.test_and_set())
            respond_text(request, 500, "text/plain; charset=utf-8", std::string("internal error: ") + error.what());
    } catch (...) {
        if (!pending || !pending->answered.test_and_set())
            respond_text(request, 500, "text/plain; charset=utf-8", "internal error");
    }
}

}
