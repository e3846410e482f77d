/**
 * Offers `blob` as a download named `fileName`, the way a web page does: a
 * click on a temporary link. The window asks where to save it.
 */
export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download reads the blob after the click returns; keep its URL alive
  // until it surely has.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
