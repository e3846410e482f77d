/** Font sizes (px) the pages share, beside the theme's own type scale. */
export const FONT_SIZE = {
  /** The title of a page that opens with a larger heading (Home, Dashboard, Profiles). */
  pageTitle: 26,
  /** The line under such a title. */
  lead: 14,
  /** A section's heading inside a page. */
  sectionTitle: 15,
  /** A small upper-case caption over a group of controls. */
  caption: 11,
} as const;

/** Hidden on screen, still read by assistive tools. */
export const VISUALLY_HIDDEN = {
  position: 'absolute',
  width: '1px',
  height: '1px',
  padding: 0,
  margin: '-1px',
  overflow: 'hidden',
  clip: 'rect(0 0 0 0)',
  whiteSpace: 'nowrap',
  border: 0,
} as const;
