/**
 * Offers `blob` as a download named `fileName`, the way a web page does: a
 * click on a temporary link. The window shows its Save dialog for it and
 * holds the bytes itself, so the URL can go at once.
 */
export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
