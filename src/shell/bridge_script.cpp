#include "bridge_script.hpp"

#include "barsmith/host_protocol.hpp"

namespace barsmith::shell {

namespace {

// Each call is a POST to the app scheme: the command name in the path, the
// payload as the body (JSON text of named arguments, or raw bytes), and the
// caller's headers as one percent-encoded JSON object, so that any header
// value reaches the host exactly as given and the host alone judges it.
// A Blob is read into an ArrayBuffer first: WebKitGTK crashes on a Blob
// request body. Failures come back as a non-2xx reply whose body is the error
// text, because a failed custom-scheme load reaches fetch without its message.
// The names come from the protocol declaration, as a JSON object.
constexpr char script_body[] = R"JS(
  if (window.__barsmithHost) return;
  const endpoint = protocol.origin + protocol.invokePath;
  async function invoke(command, payload, options) {
    let body;
    let raw = true;
    if (payload instanceof Blob) {
      body = await payload.arrayBuffer();
    } else if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
      body = payload;
    } else {
      raw = false;
      body = JSON.stringify(payload === undefined ? {} : payload);
    }
    const headers = { [protocol.payload]: raw ? 'raw' : 'json' };
    // The host sizes its buffer from this once, instead of growing it.
    if (raw) headers[protocol.length] = String(body.byteLength);
    const extra = options && options.headers;
    if (extra && typeof extra === 'object') {
      headers[protocol.extra] = encodeURIComponent(JSON.stringify(extra));
    }
    const response = await fetch(endpoint + encodeURIComponent(String(command)), {
      method: 'POST', body, headers, cache: 'no-store',
    });
    const text = await response.text();
    if (!response.ok) throw text;
    return JSON.parse(text);
  }
  Object.defineProperty(window, '__barsmithHost', {
    value: Object.freeze({ invoke }),
    enumerable: false, writable: false, configurable: false,
  });
)JS";

// The declaration's texts are plain ASCII names without quotes or
// backslashes (its CMake reader keeps them so), so they go in as they are.
std::string quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

}

std::string bridge_script()
{
    using namespace protocol;
    std::string names = "{ origin: " + quoted(origin) + ", invokePath: " + quoted(invoke_path) + ", payload: " + quoted(payload_header)
        + ", length: " + quoted(length_header) + ", extra: " + quoted(extra_header) + " }";
    return "((protocol) => {" + std::string(script_body) + "})(" + names + ");\n";
}

}
