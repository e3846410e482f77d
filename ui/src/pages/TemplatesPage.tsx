import PagePlaceholder from './PagePlaceholder';

export default function TemplatesPage() {
  return <PagePlaceholder title="Templates" />;
}
