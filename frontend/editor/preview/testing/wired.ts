// The editor's own document with its preview and lists but without the
// exports and the NDI client, for browser tests.
import { startEditor } from '../../index';

const html = await (await fetch('/index.html')).text();
const source = new DOMParser().parseFromString(html, 'text/html');
source.querySelectorAll('script').forEach((s) => s.remove());
document.body.replaceChildren(...Array.from(source.body.childNodes, (n) => document.importNode(n, true)));
startEditor();
(window as unknown as { wiredReady: boolean }).wiredReady = true;
