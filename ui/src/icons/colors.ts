// Colour arithmetic for the folder artwork. Colours are "#rrggbb" or "#rgb".

export function parseHexColor(color: string): [number, number, number] {
  let hex = color.replace('#', '');
  if (hex.length === 3) hex = [...hex].map((d) => d + d).join('');
  if (!/^[0-9a-f]+$/i.test(hex)) return [0, 0, 0];
  const n = parseInt(hex, 16);
  return [Math.floor(n / 65536) % 256, Math.floor(n / 256) % 256, n % 256];
}

// Math.round sends halves upwards, as the artwork expects.
export function lightenColor(color: string, t: number): string {
  const [r, g, b] = parseHexColor(color).map((c) => Math.min(255, Math.round(c + (255 - c) * t)));
  return `rgb(${r},${g},${b})`;
}

export function darkenColor(color: string, t: number): string {
  const [r, g, b] = parseHexColor(color).map((c) => Math.max(0, Math.round(c * (1 - t))));
  return `rgb(${r},${g},${b})`;
}

export function alphaColor(color: string, a: number): string {
  const [r, g, b] = parseHexColor(color);
  return `rgba(${r},${g},${b},${a})`;
}
