// A stand-in 2D context for geometry tests: it records every call and every
// property write (numbers rounded to 1e-6), tracks the save/restore stack, the
// current transform and the current path, and measures text deterministically
// (each character is 0.6 × the font size wide) so layouts can be checked
// without a browser.
import type { Canvas2D } from '../canvas';

export interface RecordedCall {
  /** Method name, or "set:<property>" for a property write. */
  op: string;
  args: unknown[];
  /** Drawing state at the moment of the call (after the write, for property writes). */
  state: DrawState;
}

export interface DrawState {
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  font: string;
  textAlign: CanvasTextAlign;
  textBaseline: CanvasTextBaseline;
  globalAlpha: number;
  imageSmoothingEnabled: boolean;
  lineDash: number[];
  /** Current transform [a, b, c, d, e, f] as in DOMMatrix. */
  transform: [number, number, number, number, number, number];
  clipCount: number;
}

export interface PathSegment {
  op: 'moveTo' | 'lineTo' | 'arc' | 'rect' | 'closePath';
  args: number[];
}

export class RecordingGradient {
  readonly stops: Array<[number, string]> = [];
  constructor(readonly coords: [number, number, number, number]) {}
  addColorStop(offset: number, colour: string): void {
    this.stops.push([offset, colour]);
  }
}

export class RecordingPattern {
  constructor(readonly tile: unknown, readonly repetition: string | null) {}
  setTransform(): void {}
}

const round = (v: unknown): unknown => (typeof v === 'number' ? Math.round(v * 1e6) / 1e6 : v);

function fontSize(font: string): number {
  const match = /([\d.]+)px/.exec(font);
  return match ? Number(match[1]) : 10;
}

function initialState(): DrawState {
  return {
    fillStyle: '#000000', strokeStyle: '#000000', lineWidth: 1, font: '10px sans-serif',
    textAlign: 'start', textBaseline: 'alphabetic', globalAlpha: 1, imageSmoothingEnabled: true,
    lineDash: [], transform: [1, 0, 0, 1, 0, 0], clipCount: 0,
  };
}

export class RecordingContext {
  readonly calls: RecordedCall[] = [];
  /** Completed paths: the segments of the current path at each fill/stroke/clip. */
  readonly paths: Array<{ op: 'fill' | 'stroke' | 'clip'; segments: PathSegment[]; state: DrawState; rule?: CanvasFillRule }> = [];
  private state: DrawState = initialState();
  private stack: DrawState[] = [];
  private path: PathSegment[] = [];
  /** How many calls (and property writes) of each op were made, kept or not. */
  readonly counts = new Map<string, number>();
  /** False for drawings of millions of calls: only `counts` and `paths`' count are kept then. */
  keepCalls = true;
  /** Character width as a fraction of the font size, for measureText. */
  charWidth = 0.6;

  /**
   * With a canvas size, the context tells drawing code how large its canvas
   * is, as a real one does; without, it stands for a canvas of unknown size.
   */
  constructor(readonly canvas?: { readonly width: number; readonly height: number }) {}

  get depth(): number { return this.stack.length; }
  snapshot(): DrawState { return { ...this.state, lineDash: [...this.state.lineDash], transform: [...this.state.transform] }; }

  private record(op: string, args: unknown[]): void {
    this.counts.set(op, (this.counts.get(op) ?? 0) + 1);
    if (this.keepCalls) this.calls.push({ op, args: args.map(round), state: this.snapshot() });
  }

  private set<K extends keyof DrawState>(key: K, value: DrawState[K]): void {
    this.state[key] = value;
    this.record(`set:${key}`, [value]);
  }

  get fillStyle(): unknown { return this.state.fillStyle; }
  set fillStyle(v: unknown) { this.set('fillStyle', v); }
  get strokeStyle(): unknown { return this.state.strokeStyle; }
  set strokeStyle(v: unknown) { this.set('strokeStyle', v); }
  get lineWidth(): number { return this.state.lineWidth; }
  set lineWidth(v: number) { this.set('lineWidth', v); }
  get font(): string { return this.state.font; }
  set font(v: string) { this.set('font', v); }
  get textAlign(): CanvasTextAlign { return this.state.textAlign; }
  set textAlign(v: CanvasTextAlign) { this.set('textAlign', v); }
  get textBaseline(): CanvasTextBaseline { return this.state.textBaseline; }
  set textBaseline(v: CanvasTextBaseline) { this.set('textBaseline', v); }
  get globalAlpha(): number { return this.state.globalAlpha; }
  set globalAlpha(v: number) { this.set('globalAlpha', v); }
  get imageSmoothingEnabled(): boolean { return this.state.imageSmoothingEnabled; }
  set imageSmoothingEnabled(v: boolean) { this.set('imageSmoothingEnabled', v); }

  save(): void { this.stack.push(this.snapshot()); this.record('save', []); }
  restore(): void {
    const top = this.stack.pop();
    if (top) this.state = top;
    this.record('restore', []);
  }

  fillRect(x: number, y: number, w: number, h: number): void { this.record('fillRect', [x, y, w, h]); }
  strokeRect(x: number, y: number, w: number, h: number): void { this.record('strokeRect', [x, y, w, h]); }
  clearRect(x: number, y: number, w: number, h: number): void { this.record('clearRect', [x, y, w, h]); }

  private segment(seg: PathSegment): void {
    if (this.keepCalls) this.path.push(seg);
  }

  beginPath(): void { this.path = []; this.record('beginPath', []); }
  moveTo(x: number, y: number): void { this.segment({ op: 'moveTo', args: [x, y] }); this.record('moveTo', [x, y]); }
  lineTo(x: number, y: number): void { this.segment({ op: 'lineTo', args: [x, y] }); this.record('lineTo', [x, y]); }
  closePath(): void { this.segment({ op: 'closePath', args: [] }); this.record('closePath', []); }
  arc(x: number, y: number, r: number, a0: number, a1: number, ccw = false): void {
    this.segment({ op: 'arc', args: [x, y, r, a0, a1, ccw ? 1 : 0] });
    this.record('arc', [x, y, r, a0, a1, ccw]);
  }
  rect(x: number, y: number, w: number, h: number): void { this.segment({ op: 'rect', args: [x, y, w, h] }); this.record('rect', [x, y, w, h]); }
  fill(rule?: CanvasFillRule): void {
    this.paths.push({ op: 'fill', segments: this.keepCalls ? [...this.path] : [], state: this.snapshot(), ...(rule ? { rule } : {}) });
    this.record('fill', rule ? [rule] : []);
  }
  stroke(): void { this.paths.push({ op: 'stroke', segments: this.keepCalls ? [...this.path] : [], state: this.snapshot() }); this.record('stroke', []); }
  clip(): void {
    this.paths.push({ op: 'clip', segments: this.keepCalls ? [...this.path] : [], state: this.snapshot() });
    this.state.clipCount += 1;
    this.record('clip', []);
  }

  fillText(text: string, x: number, y: number): void { this.record('fillText', [text, x, y]); }
  measureText(text: string): TextMetrics {
    return { width: text.length * fontSize(this.state.font) * this.charWidth } as TextMetrics;
  }
  setLineDash(segments: number[]): void {
    this.state.lineDash = [...segments];
    this.record('setLineDash', [[...segments]]);
  }

  translate(x: number, y: number): void {
    const [a, b, c, d, e, f] = this.state.transform;
    this.state.transform = [a, b, c, d, e + a * x + c * y, f + b * x + d * y];
    this.record('translate', [x, y]);
  }
  rotate(angle: number): void {
    const [a, b, c, d, e, f] = this.state.transform;
    const cos = Math.cos(angle), sin = Math.sin(angle);
    this.state.transform = [a * cos + c * sin, b * cos + d * sin, c * cos - a * sin, d * cos - b * sin, e, f];
    this.record('rotate', [angle]);
  }
  getTransform(): Pick<DOMMatrix, 'a' | 'b' | 'c' | 'd' | 'e' | 'f'> {
    const [a, b, c, d, e, f] = this.state.transform;
    return { a, b, c, d, e, f };
  }
  scale(x: number, y: number): void {
    const [a, b, c, d, e, f] = this.state.transform;
    this.state.transform = [a * x, b * x, c * y, d * y, e, f];
    this.record('scale', [x, y]);
  }

  createLinearGradient(x0: number, y0: number, x1: number, y1: number): RecordingGradient {
    this.record('createLinearGradient', [x0, y0, x1, y1]);
    return new RecordingGradient([x0, y0, x1, y1]);
  }
  createPattern(tile: unknown, repetition: string | null): RecordingPattern {
    this.record('createPattern', [tile, repetition]);
    return new RecordingPattern(tile, repetition);
  }
  drawImage(image: unknown, ...args: number[]): void { this.record('drawImage', [image, ...args]); }

  /** This context typed as the renderer's drawing context. */
  asCanvas2D(): Canvas2D { return this as unknown as Canvas2D; }
  /** @deprecated The old name of asCanvas2D, kept for tests written before the rename. */
  asSurface(): Canvas2D { return this.asCanvas2D(); }

  /** Calls with the given op name. */
  ops(op: string): RecordedCall[] { return this.calls.filter((c) => c.op === op); }
}

/** A fake off-screen tile: records fills and keeps put ImageData for inspection. */
export class RecordingTile {
  readonly context = new RecordingContext();
  imageData: { width: number; height: number; data: Uint8ClampedArray } | undefined;
  constructor(readonly width: number, readonly height: number) {}
  getContext(): unknown {
    const ctx = this.context as unknown as Record<string, unknown>;
    ctx.createImageData = (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) });
    ctx.putImageData = (data: { width: number; height: number; data: Uint8ClampedArray }) => { this.imageData = data; };
    return ctx;
  }
}
