// Small builders for the rows' controls.

type Attrs = Record<string, string | number | boolean | undefined>;

/** An element with attributes (class, title, type, …) and text or children. */
export function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, attrs: Attrs = {},
  ...children: Array<Node | string>): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  for (const [name, value] of Object.entries(attrs)) {
    if (value === undefined || value === false) continue;
    if (name === 'className') node.className = String(value);
    else node.setAttribute(name, value === true ? '' : String(value));
  }
  for (const child of children) node.append(child);
  return node;
}

export function button(doc: Document, text: string, onClick: () => void, attrs: Attrs = {}): HTMLButtonElement {
  const b = el(doc, 'button', { type: 'button', ...attrs }, text);
  b.addEventListener('click', onClick);
  return b;
}

/** A compact "✕" button. */
export function deleteButton(doc: Document, onClick: () => void, title?: string): HTMLButtonElement {
  return button(doc, '✕', onClick, { className: 'row-delete', title });
}

export function numberInput(doc: Document, value: number, range: { min: number; max: number; step: number }, attrs: Attrs = {}): HTMLInputElement {
  const input = el(doc, 'input', { type: 'number', min: range.min, max: range.max, step: range.step, ...attrs });
  input.value = String(value);
  return input;
}

export function slider(doc: Document, value: number, range: { min: number; max: number; step: number }, attrs: Attrs = {}): HTMLInputElement {
  const input = el(doc, 'input', { type: 'range', min: range.min, max: range.max, step: range.step, ...attrs });
  input.value = String(value);
  return input;
}

/** A slider line: a 16 px symbol carrying the slider's tooltip, then the slider. */
export function sliderLine(doc: Document, symbol: string, title: string, input: HTMLInputElement): HTMLElement {
  input.title = title;
  return el(doc, 'div', { className: 'row-line row-slider' }, el(doc, 'span', { className: 'row-symbol', title }, symbol), input);
}

/** x, y, w, h fields in four equal columns, each labelled with its letter. */
export function rectGrid(doc: Document, fields: Record<'x' | 'y' | 'w' | 'h', HTMLInputElement>): HTMLElement {
  const grid = el(doc, 'div', { className: 'row-rect' });
  for (const key of ['x', 'y', 'w', 'h'] as const) grid.append(el(doc, 'label', {}, el(doc, 'span', {}, key), fields[key]));
  return grid;
}

/** A bordered row; the selected one has the accent border. A press selects its object. */
export function row(doc: Document, selected: boolean, onPress?: () => void): HTMLElement {
  const r = el(doc, 'div', { className: selected ? 'list-row selected' : 'list-row' });
  if (onPress) r.addEventListener('pointerdown', onPress);
  return r;
}

export function line(doc: Document, ...children: Array<Node | string>): HTMLElement {
  return el(doc, 'div', { className: 'row-line' }, ...children);
}
