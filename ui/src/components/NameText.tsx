import { memo } from 'react';
import { namePieces } from '../lib/visibleName';

// A mark must not pass for part of the name: boxed, smaller, in the text's own colour.
const MARK_STYLE = {
  border: '1px solid currentColor',
  borderRadius: 3,
  padding: '0 2px',
  margin: '0 1px',
  fontFamily: 'monospace',
  fontSize: '0.85em',
  opacity: 0.75,
  whiteSpace: 'nowrap',
} as const;

const codeText = (codePoint: number) => codePoint.toString(16).toUpperCase().padStart(4, '0');

/**
 * A file or folder name (or a path) as it is: characters that are never
 * drawn, reorder the text or fold away are shown as boxed marks. The element
 * that holds it isolates its direction: `dir="auto"` for a name, `dir="ltr"`
 * for a path.
 */
const NameText = memo(function NameText({ text }: { text: string }) {
  const pieces = namePieces(text);
  if (pieces.length === 1 && !pieces[0].mark) return <>{text}</>;
  return (
    <>
      {pieces.map((p, i) =>
        p.mark ? (
          <span key={i} className="lh-mark" title={`Character U+${codeText(p.codePoint)}`} style={MARK_STYLE}>
            {p.text}
          </span>
        ) : (
          p.text
        ),
      )}
    </>
  );
});

export default NameText;
