// The editor's own document with the preview and the lists plugged in, for
// browser tests until the entry point registers them itself.
import { startEditor } from '../../index';
import { registerLists } from '../../lists';
import { registerPreview } from '../index';

const html = await (await fetch('/index.html')).text();
const source = new DOMParser().parseFromString(html, 'text/html');
source.querySelectorAll('script').forEach((s) => s.remove());
document.body.replaceChildren(...Array.from(source.body.childNodes, (n) => document.importNode(n, true)));
registerLists();
registerPreview();
startEditor();
(window as unknown as { wiredReady: boolean }).wiredReady = true;
