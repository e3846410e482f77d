import PagePlaceholder from './PagePlaceholder';

export default function EmptyFoldersPage() {
  return <PagePlaceholder title="Empty Folders" />;
}
