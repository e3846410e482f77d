import { darkenColor, lightenColor } from './colors';

// The folder drawing shared by FolderIcon and the rendered folder picture,
// on a 58 × 52 view box.
export const FOLDER_VIEW_WIDTH = 58;
export const FOLDER_VIEW_HEIGHT = 52;

/** The drawing's definitions and shapes, every id ending in `suffix`. */
export function folderArtworkMarkup(color: string, suffix: string): string {
  const id = (part: string) => `${part}${suffix}`;
  return (
    `<defs>` +
    `<linearGradient id="${id('face')}" x1="0" y1="0" x2="0" y2="1">` +
    `<stop offset="0%" stop-color="${lightenColor(color, 0.55)}"/>` +
    `<stop offset="45%" stop-color="${lightenColor(color, 0.3)}"/>` +
    `<stop offset="100%" stop-color="${lightenColor(color, 0.08)}"/></linearGradient>` +
    `<linearGradient id="${id('tab')}" x1="0" y1="0" x2="0" y2="1">` +
    `<stop offset="0%" stop-color="${lightenColor(color, 0.18)}"/>` +
    `<stop offset="100%" stop-color="${darkenColor(color, 0.18)}"/></linearGradient>` +
    `<linearGradient id="${id('back')}" x1="0" y1="0" x2="0" y2="1">` +
    `<stop offset="0%" stop-color="${darkenColor(color, 0.18)}"/>` +
    `<stop offset="100%" stop-color="${darkenColor(color, 0.28)}"/></linearGradient>` +
    `<linearGradient id="${id('gloss')}" x1="0" y1="0" x2="0" y2="1">` +
    `<stop offset="0%" stop-color="#ffffff" stop-opacity="0.55"/>` +
    `<stop offset="55%" stop-color="#ffffff" stop-opacity="0.12"/>` +
    `<stop offset="100%" stop-color="#ffffff" stop-opacity="0"/></linearGradient>` +
    `<linearGradient id="${id('bsh')}" x1="0" y1="0" x2="0" y2="1">` +
    `<stop offset="0%" stop-color="#000000" stop-opacity="0"/>` +
    `<stop offset="100%" stop-color="#000000" stop-opacity="0.18"/></linearGradient>` +
    `<filter id="${id('ds')}" x="-20%" y="-20%" width="150%" height="180%">` +
    `<feDropShadow dx="0" dy="3" stdDeviation="3.5" flood-color="${darkenColor(color, 0.55)}" flood-opacity="0.55"/>` +
    `</filter>` +
    `<clipPath id="${id('clip')}"><rect x="3" y="19" width="52" height="30" rx="5"/></clipPath>` +
    `</defs>` +
    `<rect x="3" y="17" width="52" height="32" rx="5" fill="url(#${id('back')})" filter="url(#${id('ds')})"/>` +
    `<path d="M3,17 L3,11 Q3,8 6.5,8 L22,8 Q25.5,8 27.2,11.5 L29.5,17 Z" fill="url(#${id('tab')})"/>` +
    `<path d="M4.5,10.5 Q4.5,9 7,9 L22,9 Q24.8,9 26.2,11.5 L27.5,14 Q26,11 24,10 Q21,9 7,9 Z" fill="rgba(255,255,255,0.22)"/>` +
    `<rect x="3" y="19" width="52" height="30" rx="5" fill="url(#${id('face')})"/>` +
    `<rect x="3" y="19" width="52" height="18" rx="5" fill="url(#${id('gloss')})" clip-path="url(#${id('clip')})"/>` +
    `<rect x="3" y="37" width="52" height="12" rx="5" fill="url(#${id('bsh')})"/>` +
    `<rect x="3.75" y="19.75" width="50.5" height="28.5" rx="4.5" fill="none" stroke="rgba(255,255,255,0.25)" stroke-width="0.75"/>` +
    `<line x1="4" y1="30" x2="54" y2="30" stroke="rgba(255,255,255,0.08)" stroke-width="0.5"/>`
  );
}

/** The folder drawing as a standalone SVG document of 256 × 232, without an emoji. */
export function folderSvg(color: string): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="256" height="232" ` +
    `viewBox="0 0 ${FOLDER_VIEW_WIDTH} ${FOLDER_VIEW_HEIGHT}">` +
    folderArtworkMarkup(color, '_fi') +
    `</svg>`
  );
}
