// What the editor does after the model changed: selection, list rebuilds,
// the view after a load, and the save that ends every change.
import { save, setProjectHooks, type OutputChange, type ScreenChange } from '../project';
import { clearSelection, editor } from './editorState';
import { seams } from './seams';
import { updateView } from './view';

function outputsChanged({ op, output }: OutputChange): void {
  if (op === 'deleteOutput') {
    if (editor.selectedOutputId === output.id) editor.selectedOutputId = null;
  } else {
    editor.selectedOutputId = output.id;
  }
  seams.renderOutputList();
  // An imported output is saved by the import, after its message.
  if (op !== 'importOutput') save();
}

function screensChanged({ op, screen }: ScreenChange): void {
  if (op === 'deleteScreen') {
    if (editor.selectedScreenId === screen.id) editor.selectedScreenId = null;
  } else {
    editor.selectedScreenId = screen.id;
  }
  seams.renderScreenList();
  save();
}

/** A state was loaded: nothing is open or selected any more. */
function loaded(): void {
  clearSelection();
  updateView();
  seams.renderOutputList();
}

export function installModelHooks(): void {
  setProjectHooks({ loaded, outputsChanged, screensChanged });
}
