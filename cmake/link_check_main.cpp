// The entry point of a program that exists only to be linked: see scrivio_app_base_link_check.
int main()
{
    return 0;
}
