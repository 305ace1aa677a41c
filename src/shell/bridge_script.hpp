#pragma once

// The page side of the script bridge, installed as a user script at document
// start in the top frame, so it exists before any page script runs.
//
// Each call is a POST to the app scheme: the command name in the path, the
// payload as the body (JSON text of named arguments, or raw bytes), and the
// caller's headers as one percent-encoded JSON object, so that any header
// value reaches the host exactly as given and the host alone judges it.
// A Blob is read into an ArrayBuffer first: WebKitGTK crashes on a Blob
// request body. Failures come back as a non-2xx reply whose body is the error
// text, because a failed custom-scheme load reaches fetch without its message.

namespace barsmith::shell {

inline constexpr char bridge_script[] = R"JS((() => {
  if (window.__barsmithHost) return;
  const endpoint = 'barsmith://app/__invoke/';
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
    const headers = { 'Barsmith-Payload': raw ? 'raw' : 'json' };
    // The host sizes its buffer from this once, instead of growing it.
    if (raw) headers['Barsmith-Length'] = String(body.byteLength);
    const extra = options && options.headers;
    if (extra && typeof extra === 'object') {
      headers['Barsmith-Headers'] = encodeURIComponent(JSON.stringify(extra));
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
})();
)JS";

}
