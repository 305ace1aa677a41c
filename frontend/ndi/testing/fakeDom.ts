// Just enough of the document for the NDI panel's tests, which run without a
// browser: elements with children, text, a style record and change listeners.

export class FakeNode {
  textContent = '';
}

export class FakeElement extends FakeNode {
  className = '';
  type = '';
  checked = false;
  disabled = false;
  hidden = true;
  style: Record<string, string> = {};
  children: (FakeElement | FakeNode)[] = [];
  readonly ownerDocument: FakeDocument;
  private listeners = new Map<string, (() => void)[]>();

  constructor(readonly tagName: string, doc: FakeDocument) {
    super();
    this.ownerDocument = doc;
  }

  addEventListener(kind: string, listener: () => void): void {
    this.listeners.set(kind, [...(this.listeners.get(kind) ?? []), listener]);
  }

  append(...nodes: (FakeElement | FakeNode)[]): void {
    this.children.push(...nodes);
  }

  replaceChildren(...nodes: (FakeElement | FakeNode)[]): void {
    this.children = [...nodes];
  }

  /** Ticks or unticks a check box as a user would. */
  click(): void {
    this.checked = !this.checked;
    for (const listener of this.listeners.get('change') ?? []) listener();
  }

  /** The element's text, its children's included. */
  get text(): string {
    return this.children.map((child) => (child instanceof FakeElement ? child.text : child.textContent)).join('');
  }

  get box(): FakeElement {
    return this.children.find((child): child is FakeElement => child instanceof FakeElement && child.tagName === 'input')!;
  }
}

export class FakeDocument {
  createElement(tagName: string): FakeElement {
    return new FakeElement(tagName, this);
  }

  createTextNode(text: string): FakeNode {
    return Object.assign(new FakeNode(), { textContent: text });
  }
}

/** The panel's three elements, hidden and empty as the document has them. */
export function fakePanel(): { ndiPanel: FakeElement; ndiStatus: FakeElement; ndiList: FakeElement } {
  const doc = new FakeDocument();
  return { ndiPanel: doc.createElement('details'), ndiStatus: doc.createElement('p'), ndiList: doc.createElement('div') };
}
