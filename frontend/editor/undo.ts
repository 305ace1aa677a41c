// The editor's one history of the open project.
import { applyHistory } from '../project';
import { createHistory } from './history';

export const history = createHistory(applyHistory);
