#pragma once

#include "body_reader.hpp"
#include "shell.hpp"

#include <webkit2/webkit2.h>

namespace barsmith::shell {

// Serves the app scheme: GET of embedded files, POST of bridge calls under
// "/__invoke/<command>". Bridge calls are answered later: their bodies are
// read off the main thread, then the command runs on the main thread, and
// its answer (which may come from another thread) is sent from there.
class UriSchemeHandler {
public:
    explicit UriSchemeHandler(std::function<std::optional<Asset>(std::string_view)> assets) : m_assets(std::move(assets)) { }

    void set_invoke_handler(InvokeHandler handler) { m_invoke = std::move(handler); }
    void handle(WebKitURISchemeRequest*) noexcept;

private:
    void serve_asset(WebKitURISchemeRequest*, std::string_view path);
    void serve_invoke(WebKitURISchemeRequest*, std::string_view command);
    void finish_invoke(WebKitURISchemeRequest*, InvokeCall, Body) noexcept;

    std::function<std::optional<Asset>(std::string_view)> m_assets;
    InvokeHandler m_invoke;
    BodyReader m_reader;
};

}
