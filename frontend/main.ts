// The front end's entry point: the editor, with the exports and the NDI client plugged in.
import { activeOutput, editingSurface, editor, resolveActiveCard, startEditor } from './editor';
import { registerExports } from './export';
import { registerNdi } from './ndi';
import { registerReturnCheck } from './return';
import { commit, isProjectOpen, startStoreJournal, state, subscribe } from './project';

// Before anything reads the store: put back the edits it lost if the program
// was killed before they were committed.
await startStoreJournal();

const exports = registerExports({ activeOutput, editingSurface, resolveActiveCard, playhead: () => editor.playhead });
const ndi = registerNdi({ state, isActive: isProjectOpen, commit: (label) => { commit(label); }, subscribe });
startEditor({ exports, ndi });
registerReturnCheck();
// Marks when the first picture (the splash) has reached the screen, for the start-up benchmark.
requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('barsmith-first-frame')));
