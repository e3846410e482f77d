import PagePlaceholder from './PagePlaceholder';

export default function FolderThemePage() {
  return <PagePlaceholder title="Folder Theme" />;
}
