// The front end's entry point: the editor, with the modules that plug into it.
import { registerLists, registerPreview, registerSeams, startEditor } from './editor';
import { registerNdi } from './ndi';

registerLists();
registerPreview();
registerNdi(registerSeams);
startEditor();
// Marks when the first picture (the splash) has reached the screen, for the start-up benchmark.
requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('barsmith-first-frame')));
