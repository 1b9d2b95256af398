// Placeholder process entry until the start-up sequence lands.
int main()
{
	return 1;
}
