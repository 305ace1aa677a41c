// The front end's entry point: the editor, with the modules that plug into it.
import {
  activeOutput, editingScreen, editor, registerLists, registerPreview, registerSeams, resolveActiveCard, startEditor,
} from './editor';
import { registerExports } from './export';
import { registerNdi } from './ndi';
import { startStoreJournal } from './project';

// Before anything reads the store: put back the edits it lost if the program
// was killed before they were committed.
await startStoreJournal();

registerLists();
registerPreview();
registerExports({ registerSeams, activeOutput, editingScreen, resolveActiveCard, playhead: () => editor.playhead });
registerNdi(registerSeams);
startEditor();
// Marks when the first picture (the splash) has reached the screen, for the start-up benchmark.
requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('barsmith-first-frame')));
