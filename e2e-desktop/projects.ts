// Projects the desktop tests start from, built through the editor's own controls.

// A new project whose output 1 is 64 × 36 with one surface, in project mode.
export const newSmallProject = `
  const set = (id, value, event) => {
    const field = document.getElementById(id);
    field.value = value;
    field.dispatchEvent(new Event(event, { bubbles: true }));
  };
  document.getElementById('newProject').click();
  const b = window.__barsmith;
  b.activeOutputId = 1;
  set('outWidth', '64', 'change');
  set('outHeight', '36', 'change');
  document.getElementById('addScreen').click();
  document.getElementById('tabProject').click();
  b.activeOutputId = null;
  const output = b.state.project.outputs[0];
  return [output.name, output.width, output.height, output.screens.map((s) => [s.id, s.label, s.w, s.h])];
`;
