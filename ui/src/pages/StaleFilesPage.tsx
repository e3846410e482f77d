import PagePlaceholder from './PagePlaceholder';

export default function StaleFilesPage() {
  return <PagePlaceholder title="Stale Files" />;
}
