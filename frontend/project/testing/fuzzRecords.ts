// A seeded generator of damaged Barsmith files and store records: valid
// project, output and card files, mutated the way hand edits, other tools and
// interrupted writes damage them. The same seed gives the same records.
import { cardDefaults } from '../../render/index';

/** A small, fast, seeded PRNG (mulberry32): numbers in [0, 1). */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
type Rng = () => number;

const pick = <T>(rng: Rng, list: readonly T[]): T => list[Math.floor(rng() * list.length)]!;
const int = (rng: Rng, n: number): number => Math.floor(rng() * n);

// Values JSON cannot hold are written as these markers and replaced in the
// file's text, so the parser itself makes them (1e999 parses as Infinity).
const rawMarkers: Record<string, string> = {
  '\u0000INF': '1e999',
  '\u0000-INF': '-1e999',
  '\u0000-0': '-0',
  '\u0000LONE': '"\\ud800x\\udfff"',
  // Nesting deeper than the serialiser's own recursion reaches.
  '\u0000DEEPLIST': `${'['.repeat(20_000)}1${']'.repeat(20_000)}`,
  '\u0000DEEPRECORD': `${'{"a":'.repeat(20_000)}1${'}'.repeat(20_000)}`,
};

const hugeAndTiny: readonly Json[] = [
  2147483648, 4294967296, 1e308, -1e308, Number.MAX_SAFE_INTEGER, 16777216, 65536, 16385,
  5e-324, 1e-308, 0, -1, -2147483648, 0.5, 7, 8, '\u0000INF', '\u0000-INF', '\u0000-0',
];

const oddTexts: readonly Json[] = [
  'NaN', 'Infinity', '-Infinity', '1e999', '0x10', ' 12 ', '', '12px', 'null', 'true',
  '#zzzzzz', '#fff', 'rgba(', '\u0000LONE', '\ud83d', '\u202e\u0000', '<script>', '__proto__',
];

function longText(rng: Rng): string {
  return pick(rng, ['W', 'é', '😀', '\u0301', ' ', '\n']).repeat(pick(rng, [300, 5000, 100_000]));
}

/** Nested lists or records `depth` levels deep (the parser has no depth limit). */
function deep(depth: number, asList: boolean): Json {
  let value: Json = 1;
  for (let i = 0; i < depth; i += 1) value = asList ? [value] : { a: value };
  return value;
}

function anyValue(rng: Rng): Json {
  switch (int(rng, 9)) {
    case 0: return pick(rng, hugeAndTiny);
    case 1: return pick(rng, oddTexts);
    case 2: return longText(rng);
    case 3: return pick(rng, [null, true, false]);
    case 4: return [];
    case 5: return {};
    case 6: return rng() < 0.5 ? deep(pick(rng, [3, 200]), rng() < 0.5) : pick(rng, ['\u0000DEEPLIST', '\u0000DEEPRECORD']);
    case 7: return [1, 'x', null, {}];
    default: {
      const record: { [key: string]: Json } = { x: 1 };
      protoKey(record, { polluted: true });
      return record;
    }
  }
}

/** Gives a record an own "__proto__" key, as JSON.parse does for one in a file. */
function protoKey(record: { [key: string]: Json }, value: Json): void {
  Object.defineProperty(record, '__proto__', { value, enumerable: true, writable: true, configurable: true });
}

function overlay(rng: Rng, id: number): Json {
  return rng() < 0.5
    ? { id, type: 'text', text: 'LIVE', x: 0.5, y: 0.2, size: 0.05, color: '#ffffff', rot: 10, opacity: 0.8, bg: true }
    : { id, type: 'image', name: 'logo.png', dataURL: 'data:image/png;base64,AAAA', x: 0.3, y: 0.7, scale: 0.2, rot: 0 };
}

function card(rng: Rng): { [key: string]: Json } {
  const c = JSON.parse(JSON.stringify(cardDefaults)) as { [key: string]: Json };
  c.pattern = pick(rng, ['card', 'smpte', 'ebu', 'led']);
  for (const key of ['showSafe', 'showPixelCheck', 'showLevels', 'showFocusStars', 'syncFlash']) c[key] = rng() < 0.5;
  c.animation = pick(rng, ['none', 'swipe', 'vsweep', 'bounce', 'perimeter']);
  c.title = 'SHOW';
  c.overlays = [overlay(rng, 1), overlay(rng, 2)];
  c.layout = { title: { x: 0.5, y: 0.1 }, counter: { x: 0.2, y: 0.8 } };
  return c;
}

function surface(rng: Rng, id: number): { [key: string]: Json } {
  return {
    id, label: pick(rng, ['S/L', 'S/R', 'IMAG L']), x: int(rng, 900), y: int(rng, 500),
    w: 200 + int(rng, 900), h: 100 + int(rng, 500), color: '#00e08a', include: true, rot: pick(rng, [0, 0, 30, -90]),
    card: card(rng),
  };
}

function output(rng: Rng, id: number): { [key: string]: Json } {
  return {
    id, name: `OUTPUT ${id}`, width: 1920, height: 1080, px: (id - 1) * 1920, py: 0,
    animation: pick(rng, ['none', 'swipe', 'perimeter']), animAngle: '', animColor: '#ffffff',
    screens: [surface(rng, id * 10), surface(rng, id * 10 + 1)],
  };
}

function project(rng: Rng): { [key: string]: Json } {
  const p: { [key: string]: Json } = { ...card(rng), width: 1920, height: 1080, fps: 25, duration: 10, countDown: false };
  p.mode = pick(rng, ['card', 'project', 'map']);
  if (rng() < 0.15) p.output = output(rng, 1); // the older one-output form
  else p.project = { outputs: [output(rng, 1), output(rng, 2)] };
  return p;
}

/** Every record and list inside a value, with the path to it. */
function containers(value: Json, into: Array<Json[] | { [key: string]: Json }> = [], depth = 0): typeof into {
  if (depth > 12 || value === null || typeof value !== 'object') return into;
  into.push(value);
  for (const child of Object.values(value)) containers(child, into, depth + 1);
  return into;
}

const sizeKeys = new Set(['width', 'height', 'w', 'h', 'px', 'py', 'x', 'y', 'panelW', 'panelH', 'panelsX', 'panelsY', 'gridSize', 'size', 'scale']);

/** One random damage somewhere in the value. */
function mutate(rng: Rng, root: Json): void {
  const places = containers(root);
  if (places.length === 0) return;
  const place = pick(rng, places);
  const keys = Object.keys(place);
  // Sizes and counts decide how much there is to draw: damage them more often.
  const sizes = keys.filter((k) => sizeKeys.has(k));
  const key = sizes.length > 0 && rng() < 0.3 ? pick(rng, sizes)
    : keys.length > 0 && rng() < 0.9 ? pick(rng, keys) : String(int(rng, 4));
  const target = place as { [key: string]: Json };
  switch (int(rng, 6)) {
    case 0: delete target[key]; break;
    case 1: if (!Array.isArray(place)) protoKey(target, pick(rng, [{ width: 99999, polluted: true }, null, 'x', [1]])); break;
    case 2: target[key] = pick(rng, hugeAndTiny); break;
    case 3: target[key] = pick(rng, oddTexts); break;
    default: target[key] = anyValue(rng);
  }
}

export type RecordKind = 'project' | 'output' | 'card';

export interface FuzzRecord {
  kind: RecordKind;
  /** The whole file's text (wrapper and data), possibly damaged as text too. */
  fileText: string;
  /** The data alone as a store would hold it (for project records). */
  dataText: string;
}

function serialise(value: Json): string {
  let text = JSON.stringify(value);
  for (const [marker, raw] of Object.entries(rawMarkers)) text = text.split(JSON.stringify(marker)).join(raw);
  return text;
}

/** Cuts the text short, as an interrupted write leaves it. */
function truncate(rng: Rng, text: string): string {
  return text.slice(0, int(rng, text.length));
}

/** The record number `index` of the run with this seed. */
export function fuzzRecord(seed: number, index: number): FuzzRecord {
  const rng = seededRandom((seed ^ Math.imul(index + 1, 0x9e3779b1)) >>> 0);
  const kind = pick(rng, ['project', 'project', 'output', 'card'] as const);
  const data: Json = kind === 'project' ? project(rng) : kind === 'output' ? output(rng, 1) : { ...card(rng), width: 1920, height: 1080 };
  const damages = int(rng, 7);
  for (let i = 0; i < damages; i += 1) mutate(rng, data);
  const wrapper: { [key: string]: Json } = { app: 'barsmith', kind, version: 1, data };
  if (rng() < 0.1) mutate(rng, wrapper);
  let fileText = serialise(wrapper);
  let dataText = serialise(data);
  if (rng() < 0.08) fileText = truncate(rng, fileText);
  if (rng() < 0.08) dataText = truncate(rng, dataText);
  return { kind, fileText, dataText };
}
