import { useEffect, useState } from 'react';

/** An object URL for the bytes (null for none), released when they change or the component goes. */
export function useObjectUrl(bytes: ArrayLike<number> | null | undefined, type = ''): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!bytes || !bytes.length) {
      setUrl(null);
      return;
    }
    const made = URL.createObjectURL(new Blob([Uint8Array.from(bytes)], type ? { type } : {}));
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [bytes, type]);
  return url;
}
