// The editor's side of the model's output and surface operations: select
// what was made, forget what was removed, rebuild the list, save.
import type { OutputChange, ProjectHooks, ScreenChange } from '../../project';
import type { ListVars } from './types';

export interface ListHookDeps {
  vars: ListVars;
  renderOutputList(): void;
  renderScreenList(): void;
  save(): void;
}

/** Hooks to install with `setProjectHooks`; `importOutput`'s caller saves, so it does not save here. */
export function listHooks(deps: ListHookDeps): Pick<ProjectHooks, 'outputsChanged' | 'screensChanged'> {
  return {
    outputsChanged({ op, output }: OutputChange) {
      if (op === 'deleteOutput') {
        if (deps.vars.selectedOutputId === output.id) deps.vars.selectedOutputId = null;
      } else {
        deps.vars.selectedOutputId = output.id;
      }
      deps.renderOutputList();
      if (op !== 'importOutput') deps.save();
    },
    screensChanged({ op, screen }: ScreenChange) {
      if (op === 'deleteScreen') {
        if (deps.vars.selectedScreenId === screen.id) deps.vars.selectedScreenId = null;
      } else {
        deps.vars.selectedScreenId = screen.id;
      }
      deps.renderScreenList();
      deps.save();
    },
  };
}
