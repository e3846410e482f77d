import PagePlaceholder from './PagePlaceholder';

export default function RecentFilesPage() {
  return <PagePlaceholder title="Recent Files" />;
}
