// Renderers of folder icon pictures: each draws on a 256 × 256 canvas and
// answers the PNG as a list of byte values, ready to send as "pngBytes".
import { FOLDER_VIEW_HEIGHT, folderSvg } from './folderArtwork';

export const ICON_SIZE = 256;
// "Noto Color Emoji" is the colour emoji face on Linux desktops.
const EMOJI_FONTS = '"Segoe UI Emoji", "Apple Color Emoji", "Noto Color Emoji", sans-serif';

function blankCanvas(): [HTMLCanvasElement, CanvasRenderingContext2D] {
  const canvas = document.createElement('canvas');
  canvas.width = ICON_SIZE;
  canvas.height = ICON_SIZE;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('Drawing is not available');
  ctx.clearRect(0, 0, ICON_SIZE, ICON_SIZE);
  return [canvas, ctx];
}

async function encodePng(canvas: HTMLCanvasElement): Promise<number[]> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('toBlob failed');
  return Array.from(new Uint8Array(await blob.arrayBuffer()));
}

/** Loads a blob as an image; the object URL is released once it settled. */
function loadImage(blob: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(blob);
  return new Promise<HTMLImageElement>((resolve, reject) => {
    const img = new Image();
    img.onload = () => {
      URL.revokeObjectURL(url);
      resolve(img);
    };
    img.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error('The picture could not be read'));
    };
    img.src = url;
  });
}

export async function renderEmojiPng(emoji: string): Promise<number[]> {
  const [canvas, ctx] = blankCanvas();
  const glow = ctx.createRadialGradient(128, 128, 8, 128, 140, 130);
  glow.addColorStop(0, 'rgba(255,255,255,0.18)');
  glow.addColorStop(0.6, 'rgba(255,255,255,0.05)');
  glow.addColorStop(1, 'rgba(255,255,255,0)');
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, ICON_SIZE, ICON_SIZE);
  ctx.shadowColor = 'rgba(0,0,0,0.45)';
  ctx.shadowBlur = 14;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = 6;
  ctx.font = `200px ${EMOJI_FONTS}`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(emoji, 128, 138);
  return encodePng(canvas);
}

// The folder face's top and bottom on the canvas (the drawing sits 12 px down).
const FOLDER_TOP = 12;
const FOLDER_HEIGHT = 232;
const FACE_TOP = (19 / FOLDER_VIEW_HEIGHT) * FOLDER_HEIGHT + FOLDER_TOP;
const FACE_BOTTOM = (49 / FOLDER_VIEW_HEIGHT) * FOLDER_HEIGHT + FOLDER_TOP;

export async function renderFolderPng(color: string, emoji: string): Promise<number[]> {
  const [canvas, ctx] = blankCanvas();
  const svg = new Blob([folderSvg(color)], { type: 'image/svg+xml;charset=utf-8' });
  const img = await loadImage(svg);
  ctx.drawImage(img, 0, FOLDER_TOP, ICON_SIZE, FOLDER_HEIGHT);
  if (emoji) {
    ctx.font = `84px ${EMOJI_FONTS}`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(emoji, 128, FACE_TOP + (FACE_BOTTOM - FACE_TOP) * 0.52);
  }
  return encodePng(canvas);
}

async function fitBlobPng(blob: Blob): Promise<number[]> {
  const img = await loadImage(blob);
  const [canvas, ctx] = blankCanvas();
  const scale = Math.min(ICON_SIZE / img.width, ICON_SIZE / img.height);
  const w = img.width * scale;
  const h = img.height * scale;
  ctx.drawImage(img, (ICON_SIZE - w) / 2, (ICON_SIZE - h) / 2, w, h);
  return encodePng(canvas);
}

/** Any picture the web view can decode, scaled to fit 256 × 256 and centred. */
export function fitImagePng(bytes: ArrayLike<number>, type = ''): Promise<number[]> {
  return fitBlobPng(new Blob([Uint8Array.from(bytes)], type ? { type } : {}));
}

export async function fetchIconPng(url: string): Promise<number[]> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`Failed to fetch icon (${response.status})`);
  return fitBlobPng(new Blob([await response.arrayBuffer()], { type: 'image/png' }));
}
