// The front end's entry point: the editor, with the modules that plug into it.
import { startEditor } from './editor';

startEditor();
