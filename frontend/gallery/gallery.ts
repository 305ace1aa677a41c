// The developer gallery: a fixed set of cards, each drawn at full size by
// renderCard and shown scaled down with a caption. Served by the dev server
// only; the browser tests screenshot it.
import { makeCard, renderCard, type Card, type OverlayImage } from '../render/index';

interface GalleryEntry {
  name: string;
  card: Card;
  time: number;
  selectedId?: number;
}

/** A small picture for the logo overlays, decoded from a data URL as a loaded logo is. */
async function makeLogo(): Promise<OverlayImage> {
  const canvas = document.createElement('canvas');
  canvas.width = 400;
  canvas.height = 200;
  const ctx = canvas.getContext('2d')!;
  const gradient = ctx.createLinearGradient(0, 0, 400, 200);
  gradient.addColorStop(0, '#ff7a18');
  gradient.addColorStop(1, '#af002d');
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, 400, 200);
  ctx.fillStyle = '#ffffff';
  ctx.beginPath();
  ctx.arc(100, 100, 60, 0, 2 * Math.PI);
  ctx.fill();
  ctx.font = '700 64px Liberation Sans, Arial, sans-serif';
  ctx.textBaseline = 'middle';
  ctx.fillText('LOGO', 180, 104);
  const img = new Image();
  img.src = canvas.toDataURL('image/png');
  await img.decode();
  return img;
}

function entries(logo: OverlayImage): GalleryEntry[] {
  const everything = makeCard({
    width: 3840, height: 2160,
    showSafe: true, showPixelCheck: true, showLevels: true, showFocusStars: true, syncFlash: true,
    title: 'EVERY ELEMENT\n3840 × 2160', animation: 'swipe',
    overlays: [
      { id: 1, type: 'text', x: 0.75, y: 0.3, text: 'OVERLAY', size: 0.04, color: '#ffd400', bgOn: true, bgColor: '#202020' },
      { id: 2, type: 'image', x: 0.25, y: 0.3, scale: 0.1, img: logo, dataURL: '', name: 'logo.png' },
    ],
  });
  const overlays = makeCard({
    title: 'OVERLAYS',
    overlays: [
      { id: 1, type: 'text', x: 0.3, y: 0.3, text: 'ROTATED 30°\nhalf opacity', size: 0.05, color: '#ffffff', rot: 30, opacity: 0.5, bgOn: true, bgColor: '#003366' },
      { id: 2, type: 'text', x: 0.72, y: 0.35, text: 'SIDEWAYS', size: 0.06, color: '#00e08a', rot: 90, opacity: 0.8 },
      { id: 3, type: 'image', x: 0.3, y: 0.7, scale: 0.15, img: logo, rot: -20, opacity: 0.7, bgOn: true, bgColor: '#ffffff' },
      { id: 4, type: 'image', x: 0.7, y: 0.72, scale: 0.12, img: logo, rot: 180, opacity: 0.35 },
    ],
  });
  return [
    { name: 'Default card', card: makeCard(), time: 0 },
    { name: 'SMPTE 75% bars', card: makeCard({ pattern: 'smpte' }), time: 0 },
    { name: 'EBU 100% bars', card: makeCard({ pattern: 'ebu' }), time: 0 },
    { name: 'LED panel map', card: makeCard({ pattern: 'led', width: 1920, height: 1024 }), time: 0 },
    { name: 'Every element on', card: everything, time: 3 },
    { name: 'Portrait', card: makeCard({ width: 1080, height: 1920, showSafe: true, title: 'PORTRAIT' }), time: 4.2 },
    { name: 'Text and logo overlays', card: overlays, time: 0, selectedId: 1 },
    { name: 'Swipe', card: makeCard({ animation: 'swipe' }), time: 2.5 },
    { name: 'Vertical sweep', card: makeCard({ animation: 'vsweep' }), time: 2.5 },
    { name: 'Bouncing box', card: makeCard({ animation: 'bounce' }), time: 2.5 },
    { name: 'Perimeter runner', card: makeCard({ animation: 'perimeter' }), time: 2.5 },
  ];
}

function show(entry: GalleryEntry, into: HTMLElement): void {
  const { card, time } = entry;
  const figure = document.createElement('figure');
  if (card.height > card.width) figure.className = 'portrait';
  const canvas = document.createElement('canvas');
  canvas.width = card.width;
  canvas.height = card.height;
  canvas.dataset.name = entry.name;
  const ctx = canvas.getContext('2d')!;
  renderCard(ctx, card, time, entry.selectedId === undefined ? {} : { showSelection: true, selectedId: entry.selectedId });
  const caption = document.createElement('figcaption');
  caption.textContent = entry.name;
  const detail = document.createElement('small');
  detail.textContent = `${card.width} × ${card.height}   pattern ${card.pattern}   animation ${card.animation}   t = ${time} s`;
  caption.append(detail);
  figure.append(canvas, caption);
  into.append(figure);
}

async function main(): Promise<void> {
  const cards = document.getElementById('cards')!;
  try {
    const logo = await makeLogo();
    for (const entry of entries(logo)) show(entry, cards);
    document.body.dataset.ready = 'true';
  } catch (error) {
    document.getElementById('error')!.textContent = String(error instanceof Error ? error.stack : error);
    document.body.dataset.ready = 'failed';
    throw error;
  }
}

void main();
